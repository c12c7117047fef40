// What the server back-ends (MySQL and PostgreSQL) describe alike in their
// descriptors: the describe attribute names and their own setting.
#pragma once

#include "settings.h"

// The describe attributes, in the order of the DESCRIBECOLUMNS list.
inline constexpr const char* kServerDescribeAttributes[] = {"NAME",  "TYPE",     "SIZE",       "PRECISION",
                                                            "SCALE", "NULLABLE", "PRIMARYKEY", "BLOB"};

// Seconds a new connection waits for the server.
inline constexpr int kConnectTimeout = kFirstBackendSetting + 1;
static_assert(kConnectTimeout < kFirstBackendSetting + kBackendSettingSlots);
// CONNECTTIMEOUT is read by each new connection: a change needs no action.
inline constexpr SettingRow kConnectTimeoutRow{"CONNECTTIMEOUT",    kConnectTimeout, kSettingInteger, true,
                                               "SetConnectTimeout", BackendInt{0}};
