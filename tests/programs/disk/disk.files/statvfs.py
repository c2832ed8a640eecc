# Size, free space and file-system id of the folder and of /dev/shm, as
# statvfs tells them.
import os

for path in (".", "/dev/shm"):
    s = os.statvfs(path)
    print(s.f_blocks * s.f_frsize)
    print(s.f_bavail * s.f_frsize)
    print("%08X" % (s.f_fsid & 0xFFFFFFFF))
