// What a build supplies to the front-end program: its function table, handlers,
// package initialiser and terminator, and the texts of its usage line.
#pragma once

#include "getopt.h"
#include "rxpack/registration.h"

struct FrontEndInfo {
  const char* programName;  // in the usage text
  const char* version;
  const char* date;
  const char* platform;
  const char* backendName;
  OptionParser parseOption;
};

const FrontEndInfo& GetFrontEndInfo();
const PackageDataType& GetPackageDataType();
const PackageFunction* GetFunctionTable();
RexxSubcomHandler* GetSubcomHandler();  // nullptr: SystemCommandHandler
RexxExitHandler* GetInitExitHandler();
PackageInitializer GetPackageInitializer();
PackageTerminator GetPackageTerminator();
