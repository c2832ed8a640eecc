// The cards' mixers through ALSA's simple mixer interface. Only playback
// elements are listed: those are what the runtime's lines stand for.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/common/lazy_library.h"
#include "platform/platform_mixer.h"

namespace tobik {

namespace {

// The list is expanded twice, once to declare the pointers in AlsaMixerApi and once to bind them
// in Alsa(), so a function called through the table has to be named here.
#define ALSA_MIXER_FUNCTIONS(X)                                                                                  \
  X(snd_card_next) X(snd_card_get_name) X(snd_mixer_open) X(snd_mixer_attach) X(snd_mixer_selem_register)        \
  X(snd_mixer_load) X(snd_mixer_close) X(snd_mixer_first_elem) X(snd_mixer_elem_next) X(snd_mixer_handle_events) \
  X(snd_mixer_selem_is_active) X(snd_mixer_selem_get_name) X(snd_mixer_selem_has_playback_volume)               \
  X(snd_mixer_selem_has_playback_switch) X(snd_mixer_selem_is_playback_mono)                                     \
  X(snd_mixer_selem_get_playback_volume_range) X(snd_mixer_selem_get_playback_volume)                            \
  X(snd_mixer_selem_set_playback_volume) X(snd_mixer_selem_get_playback_switch)                                  \
  X(snd_mixer_selem_set_playback_switch)

struct AlsaMixerApi {
  ALSA_MIXER_FUNCTIONS(TOBIK_LAZY_POINTER)
};

const AlsaMixerApi* Alsa() {
  return BindLazily<AlsaMixerApi>({"libasound.so.2", "libasound.so"}, [](AlsaMixerApi& api, LazyBinder& binder) {
    ALSA_MIXER_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

// The mixer has to stay open while its elements are in use: the element pointers belong to it and
// die with it.
struct OpenCard {
  snd_mixer_t* mixer = nullptr;
  std::vector<snd_mixer_elem_t*> elements;
};

// The two vectors run in parallel: one index gives the same card in both, and within a card the
// element lists match too. The index is a position, not ALSA's card number: if card 0 cannot be
// opened, hw:1 lands at index 0.
std::vector<OpenCard> openCards;
std::vector<PlatformMixerCard> cards;

const snd_mixer_selem_channel_id_t kChannels[2] = {SND_MIXER_SCHN_FRONT_LEFT, SND_MIXER_SCHN_FRONT_RIGHT};

void AddCard(const AlsaMixerApi& api, int number) {
  char device[32];
  std::snprintf(device, sizeof device, "hw:%d", number);
  snd_mixer_t* mixer = nullptr;
  if (api.snd_mixer_open(&mixer, 0) < 0) return;
  if (api.snd_mixer_attach(mixer, device) < 0 || api.snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
      api.snd_mixer_load(mixer) < 0) {
    // The open succeeded, so the handle must be closed before the card is given up; the card is
    // then left out of both lists.
    api.snd_mixer_close(mixer);
    return;
  }
  PlatformMixerCard card;
  char* name = nullptr;
  if (api.snd_card_get_name(number, &name) >= 0 && name) {
    card.name = name;
    // ALSA returns the name in allocated memory that the caller has to free.
    std::free(name);
  } else {
    card.name = device;
  }
  OpenCard open{mixer, {}};
  for (snd_mixer_elem_t* e = api.snd_mixer_first_elem(mixer); e; e = api.snd_mixer_elem_next(e)) {
    if (!api.snd_mixer_selem_is_active(e)) continue;
    PlatformMixerElement element;
    element.hasVolume = api.snd_mixer_selem_has_playback_volume(e);
    element.hasSwitch = api.snd_mixer_selem_has_playback_switch(e);
    // Capture-only elements drop out here, before either list grows, so the indices stay matched.
    if (!element.hasVolume && !element.hasSwitch) continue;
    element.name = api.snd_mixer_selem_get_name(e);
    // Elements with more than two channels are treated as stereo, since kChannels has just the
    // front pair to index.
    element.channels = api.snd_mixer_selem_is_playback_mono(e) ? 1 : 2;
    long low = 0, high = 0;
    if (element.hasVolume && api.snd_mixer_selem_get_playback_volume_range(e, &low, &high) >= 0) {
      element.minimum = low;
      element.maximum = high;
    }
    card.elements.push_back(element);
    open.elements.push_back(e);
  }
  cards.push_back(std::move(card));
  openCards.push_back(open);
}

// Turns the runtime's indices into ALSA's element and sets `api` for the calls that follow. The
// bounds are those of openCards, so after a non-null result the callers can index `cards` with the
// same numbers. Until PlatformMixerCards has filled the lists, the result is null.
snd_mixer_elem_t* Element(int32_t card, int32_t element, const AlsaMixerApi*& api) {
  api = Alsa();
  if (!api || card < 0 || size_t(card) >= openCards.size()) return nullptr;
  OpenCard& open = openCards[size_t(card)];
  if (element < 0 || size_t(element) >= open.elements.size()) return nullptr;
  api->snd_mixer_handle_events(open.mixer);  // changes made by other programs
  return open.elements[size_t(element)];
}

}  // namespace

const std::vector<PlatformMixerCard>& PlatformMixerCards() {
  static bool listed = false;
  if (!listed) {
    // Set before the search, so a missing library or a machine without cards is not searched
    // again; cards plugged in later do not appear.
    listed = true;
    if (const AlsaMixerApi* api = Alsa()) {
      // To snd_card_next, -1 means "start with the first card"; it gives -1 back after the last.
      int number = -1;
      while (api->snd_card_next(&number) >= 0 && number >= 0) AddCard(*api, number);
    }
  }
  return cards;
}

bool PlatformMixerGetVolume(int32_t card, int32_t element, std::vector<int64_t>& values) {
  const AlsaMixerApi* api = nullptr;
  snd_mixer_elem_t* e = Element(card, element, api);
  if (!e || !cards[size_t(card)].elements[size_t(element)].hasVolume) return false;
  // Sized and zeroed first, so a failure at the second channel returns false with the first one's
  // value already stored.
  values.assign(size_t(cards[size_t(card)].elements[size_t(element)].channels), 0);
  for (size_t c = 0; c < values.size(); ++c) {
    long v = 0;
    if (api->snd_mixer_selem_get_playback_volume(e, kChannels[c], &v) < 0) return false;
    values[c] = v;
  }
  return true;
}

bool PlatformMixerSetVolume(int32_t card, int32_t element, const std::vector<int64_t>& values) {
  const AlsaMixerApi* api = nullptr;
  snd_mixer_elem_t* e = Element(card, element, api);
  if (!e || values.empty() || !cards[size_t(card)].elements[size_t(element)].hasVolume) return false;
  size_t channels = size_t(cards[size_t(card)].elements[size_t(element)].channels);
  // Missing values repeat the last one given and surplus ones are ignored: {40} sets both sides of
  // a stereo element to 40, {10, 20} sets a mono one to 10.
  for (size_t c = 0; c < channels; ++c)
    if (api->snd_mixer_selem_set_playback_volume(e, kChannels[c], long(values[std::min(c, values.size() - 1)])) < 0)
      return false;
  return true;
}

bool PlatformMixerGetSwitch(int32_t card, int32_t element, std::vector<int32_t>& values) {
  const AlsaMixerApi* api = nullptr;
  snd_mixer_elem_t* e = Element(card, element, api);
  if (!e || !cards[size_t(card)].elements[size_t(element)].hasSwitch) return false;
  values.assign(size_t(cards[size_t(card)].elements[size_t(element)].channels), 0);
  for (size_t c = 0; c < values.size(); ++c) {
    int v = 0;
    // ALSA reports 1 for a channel that sounds and 0 for a muted one.
    if (api->snd_mixer_selem_get_playback_switch(e, kChannels[c], &v) < 0) return false;
    values[c] = v;
  }
  return true;
}

bool PlatformMixerSetSwitch(int32_t card, int32_t element, const std::vector<int32_t>& values) {
  const AlsaMixerApi* api = nullptr;
  snd_mixer_elem_t* e = Element(card, element, api);
  if (!e || values.empty() || !cards[size_t(card)].elements[size_t(element)].hasSwitch) return false;
  size_t channels = size_t(cards[size_t(card)].elements[size_t(element)].channels);
  // Values are spread over the channels as for the volume; a failure on the right channel leaves
  // the left one already switched.
  for (size_t c = 0; c < channels; ++c)
    if (api->snd_mixer_selem_set_playback_switch(e, kChannels[c], values[std::min(c, values.size() - 1)]) < 0)
      return false;
  return true;
}

}  // namespace tobik
