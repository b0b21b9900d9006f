// Speeds that termios has no constant for, through the kernel's termios2
// record. Its header clashes with <termios.h>, hence a file of its own.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace platform {

bool SetAnySerialSpeed(int fd, int32_t baud) {
  if (baud <= 0) return false;
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = t.c_ospeed = speed_t(baud);
  return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace platform
