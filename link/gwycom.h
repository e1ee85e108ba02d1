#pragma once
// The exports of the link library libgwycom.so. Every name is a plain C symbol so that callers can
// bind it by name (dlsym / QLibrary::resolve). Request exports return the link status:
//   0 done / started, 1 busy, 2 no answer in time, 3 transfer failed or wrong answer,
//   4 no serial port open, 5 the gateway answered with an error code, 6 not initialised or failed,
//   7 / 8 poll answer with status bit 7 / bit 6 set, 9 start-listen answer "log complete",
//   10 (GWYCOM_FILE_REFUSED) a firmware request's file refused before anything was sent, the
//   library's own error box having named the file and said why.
// Usage: GWYCOM_Init once, GWYCOM_OpenComPort, then per request the request export followed by
// GWYCOM_CommandResponse until it returns something other than 1; GWYCOM_Close at the end.
// All exports are meant to be called from one client thread.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GWYCOM_EXPORT __attribute__((visibility("default")))

// Set-up and shut-down. owner: optional parent widget (QWidget*) of the debug window, may be null.
// debug = 1 switches the debug log on (a window with a QApplication, standard error without one).
// Close (and a second Init) stops a running request within a tick: its answer wait, pauses and
// downloads give up. Called from an event during a blocking export's wait, Close takes effect
// when that export returns.
GWYCOM_EXPORT void GWYCOM_Init(void* owner, int32_t debug);
GWYCOM_EXPORT void GWYCOM_Close(void);

// Serial port: name is a device path ("/dev/ttyUSB0", a pseudo-terminal). 1 opened, 0 failed.
GWYCOM_EXPORT uint8_t GWYCOM_OpenComPort(const char* portName);
// true when a port was open.
GWYCOM_EXPORT bool GWYCOM_CloseComPort(void);

// The 16368-byte configuration image and its ".cfg" file. 1 done, 0 failed. While a blocking
// export waits (the client's events run meanwhile) the image belongs to the transfer: open, save
// and set are refused then, and a get reads the image as it was before an upload until the whole
// upload has come.
// A file that is not exactly one image, or cannot be read, shows the error box "Configuration
// file corrupt".
GWYCOM_EXPORT int32_t GWYCOM_OpenCfgFile(const char* path);
// As GWYCOM_OpenCfgFile, but shows nothing, so that the caller can tell the user in its own words:
// 1 read; 0 the file is no configuration image (not exactly 16368 bytes); -1 the file could not
// be opened or read, errno telling why (EBUSY while a blocking export waits).
GWYCOM_EXPORT int32_t GWYCOM_ReadCfgFile(const char* path);
// A file that cannot be written shows one error box, "Save failed" with the file and the
// system's reason; the old file stays as it was.
GWYCOM_EXPORT int32_t GWYCOM_SaveCfgFile(const char* path);
// Big-endian 16-bit word at a byte offset (0 to 16366); 0 for another offset, and 0 with an
// error box while no valid image is there (none opened, or the last upload failed).
GWYCOM_EXPORT int16_t GWYCOM_iGetConfigValue(int32_t offset);
GWYCOM_EXPORT void GWYCOM_SetConfigValue(int32_t offset, int16_t value);

// Checksum over the bytes first..last (both included). type 1: CRC-16 (bytes swapped), 2: nibble
// split two's complement of the byte sum, 3: XOR. *outSize receives the checksum's size in bytes.
GWYCOM_EXPORT uint32_t GWYCOM_CalculateChecksum(const uint8_t* first, const uint8_t* last,
                                                uint8_t type, uint8_t* outSize);

// Configuration transfer (blocking: they return once the transfer has ended; the final status is
// collected with GWYCOM_CommandResponse).
GWYCOM_EXPORT int16_t GWYCOM_UploadCfgRequest(void);
GWYCOM_EXPORT int16_t GWYCOM_DownloadCfgRequest(void);
// The first text is not used; the password is required: its first 6 bytes are sent, a shorter
// one padded with zero bytes.
GWYCOM_EXPORT int16_t GWYCOM_PasswordCfgRequest(const char* ignored, const char* password);

// Firmware downloads from an S-record file (blocking). A file that does not open, cannot be read
// as S-records or holds no firmware for the gateway or its module is refused before anything is
// sent: an error box names the file and says why, and the final status is GWYCOM_FILE_REFUSED.
#define GWYCOM_FILE_REFUSED 10
GWYCOM_EXPORT int16_t GWYCOM_FirmwareDownloadRequest(const char* path);
GWYCOM_EXPORT int16_t GWYCOM_FirmwareDownloadToKIVRequest(const char* path);
GWYCOM_EXPORT int16_t GWYCOM_DownloadAllRequest(const char* path);

GWYCOM_EXPORT int16_t GWYCOM_ErasePswdRequest(const char* accessWord);

// Monitor and service requests (non-blocking unless noted). A length outside the range a request
// can send is refused with 6 and nothing is sent: field bus reads 0 to 255 bytes, writes 0 to 251
// (the data may be null only for 0), telegrams 0 to 255.
GWYCOM_EXPORT int16_t GWYCOM_MonReadStatusRequest(void);
GWYCOM_EXPORT int16_t GWYCOM_MonReadInformationRequest(void);
GWYCOM_EXPORT int16_t GWYCOM_MonReadFbDataRequest(uint16_t offset, int32_t length);
GWYCOM_EXPORT int16_t GWYCOM_MonWriteFbDataRequest(uint16_t offset, int32_t length,
                                                   const uint8_t* data);
GWYCOM_EXPORT int16_t GWYCOM_MonProductionTestRequest(void);
GWYCOM_EXPORT int16_t GWYCOM_MonStartNodeRequest(int32_t node);
GWYCOM_EXPORT int16_t GWYCOM_MonStopNodeRequest(int32_t node);
GWYCOM_EXPORT int16_t GWYCOM_MonStartNetRequest(void);
GWYCOM_EXPORT int16_t GWYCOM_MonStopNetRequest(void);
// length: log entries; the gateway is asked for length x 5 words (the low 16 bits of that).
GWYCOM_EXPORT int16_t GWYCOM_MonStartListenRequest(uint8_t mode, int32_t length);
GWYCOM_EXPORT int16_t GWYCOM_MonStopListenRequest(void);
// Telegram send (blocking, returns 0 once done; the data may be null only for length 0).
GWYCOM_EXPORT int16_t GWYCOM_MonTelegramSendRequest(int32_t length, const uint8_t* data);
GWYCOM_EXPORT int16_t GWYCOM_MonTelegramSend(uint8_t length, const uint8_t* data);
// Does nothing, returns 0.
GWYCOM_EXPORT int16_t GWYCOM_MonTelegramResponseRequest(void);
GWYCOM_EXPORT int16_t GWYCOM_CtlResetRequest(void);
GWYCOM_EXPORT int16_t GWYCOM_BlockConfigurationRequest(void);
GWYCOM_EXPORT int16_t GWYCOM_GetFatalEventRecordRequest(void);
// Blocking; returns the final status itself (mode: low byte used).
GWYCOM_EXPORT int16_t GWYCOM_ProdTestSetRs232Rs422Rs485(int32_t mode);
GWYCOM_EXPORT int16_t GWYCOM_PollRequest(void);

// Collects the current request's status. *outLength gets the answer's data length: 0 unless the
// status is 0, or 5 for an error answer (its data then is the gateway's error byte). When that
// length is not 0, *outData gets the address of the answer's first data byte, valid until the next
// request starts: copy it at once.
GWYCOM_EXPORT int16_t GWYCOM_CommandResponse(uint8_t* outLength, const uint8_t** outData);

#ifdef __cplusplus
}
#endif
