#pragma once

// Program file names differ per platform; everything that starts or names a program asks here.
#ifdef Q_OS_WIN
#define ZAVIX_PROGRAM_FILE "ZAVIX.exe"
#define ZAVIX_UPDATER_FILE "update/update.exe"
#else
#define ZAVIX_PROGRAM_FILE "ZAVIX"
#define ZAVIX_UPDATER_FILE "update/update"
#endif

// Installation settings of the administrator switch, beside the program and outside data/,
// so that a data package can never carry it.
#define ZAVIX_ADMIN_SETTINGS_FILE "admin.ini"
