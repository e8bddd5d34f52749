// DOS file routines by handle, with one shared error code and their own trapping of DOS
// critical errors: they never stop the program and never bring up the DOS prompt.
#pragma once

#include <cstdint>
#include <string>

// Set to 0 when a routine starts and to the error number when it fails.
extern int16_t FileErrorCode;

void FileOpen(const std::string& name, int16_t& handle);  // read and write; -1 on failure
void FileClose(int16_t& handle);
void FileRead(int16_t& handle, std::string& buffer);  // as many bytes as the buffer holds
void FileWrite(int16_t& handle, const std::string& data);
void FileSeek(int16_t& handle, int32_t& position);  // from the start of the file
int32_t FileSize(int16_t& handle);                  // -1 on failure
void XorString(std::string& data, const std::string& key);
int16_t FileError();  // -1 when the last routine failed, else 0
