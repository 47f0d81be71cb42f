// Switching logging on from log.conf, and the count of the plug-in instances
// that use the logger.
#pragma once

#include <mutex>
#include <string>

// Called for every plug-in instance when it is created. The first one (count 0)
// looks for "log.conf" in the resource folders (never in the current directory)
// and applies it with CLog::InitLog; every call then counts one logging user.
void InitLogging();
// Called when a plug-in instance goes: one logging user less; the last one
// destroys the logger (a later InitLogging reads log.conf again).
void ReleaseLogging();
// The current number of logging users.
int GetLoggingUserCount();
// The mutex guarding that count.
std::mutex& GetLoggingUsersMutex();

// The AAX shell's reading of an OutputFile value of its log.conf: the first
// "${...}" (from the first "${" to the first "}") naming ${DESKTOP_DIR},
// ${DOWNLOADS_DIR}, ${USER_DIR} (the known folders) or ${CONF_DIR} (the folder
// of the conf file) is replaced by that folder, once. Any other name, a folder
// the system does not have, or a value without both marks stays as it is.
std::string ExpandLogOutputVariable(const std::string& inValue, const std::string& inConfPath);

// The file the counter of a rotating log is kept in: "app.log" -> "app_N.log".
std::string LogRotationCounterFile(const std::string& inLogName);
// The name of rotating log number inIndex: "app.log", 2 -> "app_2.log".
std::string LogRotationFileName(const std::string& inLogName, int inIndex);
// The date suffix appended to an extended log file name for a time given in
// seconds since 1970 (local time): "_2026_Dec_16_11-28-36" ("Dec__6" below the 10th).
std::string LogDateSuffix(long long inSecondsSince1970);
