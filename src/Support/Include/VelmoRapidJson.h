#pragma once
// The one way into RapidJSON: its assertions become the program's fatal assertions. Every source includes
// RapidJSON through this header, so that all of them see the same definition of RAPIDJSON_ASSERT.

#if defined(RAPIDJSON_RAPIDJSON_H_) && !defined(VELMO_RAPIDJSON_ASSERT_SET)
#error "RapidJSON was included before Support/Include/VelmoRapidJson.h"
#endif

#include "Tools/Abort.h"

#define VELMO_RAPIDJSON_ASSERT_SET 1
#define RAPIDJSON_ASSERT(x) VELMO_ASSERT(x)
#define RAPIDJSON_HAS_STDSTRING 1
// The reader skips blanks and scans strings sixteen bytes at a time. Its loads are aligned and stop at the
// text's NUL, but the block holding the NUL may reach up to 15 bytes past it: a text parsed in place keeps
// that much room after its NUL (PRJsonDocument); a text with a length is read within it.
#if defined(__SSE2__)
#define RAPIDJSON_SSE2 1
#endif

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
