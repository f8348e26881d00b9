#pragma once

// The maker's texts are build settings (CMake cache entries of the same names).
#ifndef ZAVIX_MAKER_URL
#define ZAVIX_MAKER_URL "www.zavix.example"
#endif
#ifndef ZAVIX_MAKER_NOTICE
#define ZAVIX_MAKER_NOTICE "Copyright (C) The ZAVIX developers."
#endif
#ifndef ZAVIX_MAKER_RIGHTS
#define ZAVIX_MAKER_RIGHTS "All rights reserved."
#endif

// The version this program stamps into the database at start.
#define ZAVIX_SOFTWARE_VERSION "V2.68"
