// What the server back-ends (MySQL and PostgreSQL) describe alike in their
// descriptors: the describe attribute names, the settings of a new
// connection and the connection's encryption.
#pragma once

#include "settings.h"

#include <array>
#include <string>

// The describe attributes, in the order of the DESCRIBECOLUMNS list.
inline constexpr const char* kServerDescribeAttributes[] = {"NAME",  "TYPE",     "SIZE",       "PRECISION",
                                                            "SCALE", "NULLABLE", "PRIMARYKEY", "BLOB"};

// The settings each new connection reads when it is opened, so a change
// needs no action: seconds to wait for each server of a host list to answer,
// seconds a dead server may hold a call that waits for it (reading, writing),
// a statement run on every new connection.
inline constexpr int kConnectTimeout = kFirstBackendSetting + 1;
inline constexpr int kReadTimeout = kFirstBackendSetting + 2;
inline constexpr int kWriteTimeout = kFirstBackendSetting + 3;
inline constexpr int kInitCommand = kFirstBackendSetting + 4;
static_assert(kInitCommand < kFirstBackendSetting + kBackendSettingSlots);
// The longest INITCOMMAND statement.
inline constexpr std::size_t kInitCommandLimit = 4096;

inline constexpr SettingRow kConnectTimeoutRow{"CONNECTTIMEOUT",    kConnectTimeout, kSettingInteger, true,
                                               "SetConnectTimeout", BackendInt{0}};
inline constexpr SettingRow kReadTimeoutRow{"READTIMEOUT", kReadTimeout,     kSettingInteger,
                                            true,          "SetReadTimeout", BackendInt{0}};
inline constexpr SettingRow kWriteTimeoutRow{"WRITETIMEOUT", kWriteTimeout,     kSettingInteger,
                                             true,           "SetWriteTimeout", BackendInt{0}};
inline constexpr SettingRow kInitCommandRow{"INITCOMMAND", kInitCommand,     kSettingString,
                                            true,          "SetInitCommand", BackendText{"", kInitCommandLimit}};

// A connection's encryption, in its information: ENCRYPTED 1 when the
// connection is encrypted, TLSVERSION the protocol's name ("TLSv1.3"), empty
// when it is not encrypted.
inline constexpr int kEncrypted = kFirstBackendConnectionSetting;
inline constexpr int kTlsVersion = kFirstBackendConnectionSetting + 1;
// Their rows, read from the connection by the back-end's encrypted and tlsVersion.
constexpr std::array<SettingRow, 2> EncryptionSettings(int (*encrypted)(const DbConnection*) noexcept,
                                                       std::string (*tlsVersion)(const DbConnection*)) {
  return {{{"ENCRYPTED", kEncrypted, kSettingBoolean, false, "SetEncrypted", ConnectionOwn{.number = encrypted}},
           {"TLSVERSION", kTlsVersion, kSettingString, false, "SetTlsVersion", ConnectionOwn{.text = tlsVersion}}}};
}
