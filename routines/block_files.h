// DOS file routines that move blocks of bytes; each returns its own error value through its
// last argument: 0, a small number for a bad argument, 256 + the DOS error number, or the
// critical error code after a critical error (255 when that code is 0).
#pragma once

#include <cstdint>
#include <string>

// Function 0 opens an existing file with `access`, 1 creates one with `attribute`; `name`
// ends in a NUL character; an empty name closes `handle`.
void FileOpenClose(int16_t& function, const std::string& name, int16_t& access, int16_t& attribute,
                   int16_t& handle, int16_t& error);
// Function 0 reads, 1 writes `count` bytes at `data` (the program's memory is reached by
// address here, where DOS took a segment and an offset), after a seek to `position` when
// it is not 0; `count` comes back as the number of bytes moved.
void FileBlock(int16_t& handle, int16_t& function, int32_t& position, uint8_t* data,
               uint16_t& count, int16_t& error);
// Function 1 reads the date and time stamp into "hh:mm:ss" and "mm/dd/yy" (year - 1900, so
// that from 2000 the tens go past "9"), function 2 sets it from them.
void FileDateTime(int16_t& handle, int16_t& function, std::string& time, std::string& date,
                  int16_t& error);
