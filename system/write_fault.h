// Why a write to a file failed, from the errno it gave; shared by the ways of
// writing a file.
#pragma once

#include "system/byte_file.h"

// std
#include <cerrno>

namespace makro {

[[nodiscard]] inline ByteFileFault WriteFault(int systemError) {
  switch (systemError) {
    case ENOSPC:
    case EDQUOT:
      return ByteFileFault::kNoSpace;
    case EFBIG:
      return ByteFileFault::kFileSizeLimit;
    case EPIPE:
      return ByteFileFault::kReaderGone;
    case EIO:
      return ByteFileFault::kDeviceError;
    default:
      return ByteFileFault::kSystem;
  }
}

}  // namespace makro
