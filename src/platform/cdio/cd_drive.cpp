/*
 * Reads audio discs through libcdio, which is loaded at run time, so a machine without it simply
 * has no drive. Opening yields an object that carries the function table, the library's handle and
 * the device name. The handle goes away when the disc is ejected and comes back when the tray
 * closes; in between, listing tracks and reading sectors return false.
 */
#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <cstdlib>

#include "platform/common/lazy_library.h"
#include "platform/platform_cd.h"

namespace tobik {

#define TOBIK_CDIO_FUNCTIONS(X)                                                                                 \
  X(cdio_open) X(cdio_destroy) X(cdio_get_default_device) X(cdio_get_first_track_num) X(cdio_get_num_tracks)    \
  X(cdio_get_track_lsn) X(cdio_get_track_last_lsn) X(cdio_get_track_format) X(cdio_read_audio_sectors)          \
  X(cdio_eject_media) X(cdio_close_tray) X(cdio_log_set_handler)
struct CdioApi {
  TOBIK_CDIO_FUNCTIONS(TOBIK_LAZY_POINTER)
};

namespace {

const CdioApi* LoadCdio() {
  return BindLazily<CdioApi>({"libcdio.so.19", "libcdio.so.18"}, [](CdioApi& api, LazyBinder& binder) {
    TOBIK_CDIO_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

// The library's complaints would land in the program's standard error.
void Quiet(cdio_log_level_t, const char*) {}

}  // namespace

// `cdio` may be null while the drive object lives on; `device` is the library's allocated string,
// released in CdDriveClose.
struct PlatformCdDrive {
  const CdioApi* api;
  CdIo_t* cdio;
  char* device;
};

PlatformCdDrive* CdDriveOpen() {
  const CdioApi* api = LoadCdio();
  if (!api) return nullptr;
  // Installed before the open, which may already log.
  api->cdio_log_set_handler(Quiet);
  CdIo_t* cdio = api->cdio_open(nullptr, DRIVER_DEVICE);
  if (!cdio) return nullptr;
  return new PlatformCdDrive{api, cdio, api->cdio_get_default_device(cdio)};
}

void CdDriveClose(PlatformCdDrive* d) {
  if (!d) return;
  if (d->cdio) d->api->cdio_destroy(d->cdio);
  free(d->device);
  delete d;
}

bool CdDriveTracks(PlatformCdDrive* d, std::vector<DriveTrack>& tracks) {
  tracks.clear();
  if (!d || !d->cdio) return false;
  track_t first = d->api->cdio_get_first_track_num(d->cdio);
  track_t count = d->api->cdio_get_num_tracks(d->cdio);
  if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
  // The sum is computed as int, so it cannot wrap in track_t's eight bits; 99 is the highest track
  // number a CD can have.
  for (track_t t = first; t < first + count && t <= 99; ++t) {
    lsn_t start = d->api->cdio_get_track_lsn(d->cdio, t), last = d->api->cdio_get_track_last_lsn(d->cdio, t);
    if (start == CDIO_INVALID_LSN || last == CDIO_INVALID_LSN || last < start) return false;
    // The last sector is inclusive, hence the 1: a track from 0 to 14999 has 15000 sectors.
    tracks.push_back({int32_t(start), int32_t(last - start + 1), d->api->cdio_get_track_format(d->cdio, t) == TRACK_FORMAT_AUDIO});
  }
  return !tracks.empty();
}

bool CdDriveRead(PlatformCdDrive* d, int32_t sector, int32_t count, uint8_t* out) {
  if (!d || !d->cdio || count <= 0) return false;
  return d->api->cdio_read_audio_sectors(d->cdio, out, sector, uint32_t(count)) == DRIVER_OP_SUCCESS;
}

void CdDriveDoor(PlatformCdDrive* d, bool open) {
  if (!d) return;
  if (open) {
    // Ejecting lets the library's handle go.
    if (d->cdio) d->api->cdio_eject_media(&d->cdio);
  } else if (d->device) {
    // Works by name, since after an eject there may be no handle to use.
    d->api->cdio_close_tray(d->device, nullptr);
    if (!d->cdio) d->cdio = d->api->cdio_open(d->device, DRIVER_DEVICE);
  }
}

}  // namespace tobik
