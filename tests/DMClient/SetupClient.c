/*
 * A small installer client for the Driver Manager tests: SQLConfigDataSource or SQLConfigDataSourceW with one
 * request, then every error the installer holds. It prints:
 *   SQLConfigDataSource rc=<0|1>          (or SQLConfigDataSourceW)
 *   installer <code> <message>
 *
 * Usage: setupclient <A|W|AH|WH> <request> <driver> [<key=value>...]
 *   A uses the ANSI call, W the wide one; H passes a window handle (an address that is never a window).
 *   Each pair is one argument (UTF-8); the attribute list is the pairs, each ended by a NUL, and a final NUL.
 * Or: setupclient race <library> <driver> <count>
 *   loads the driver library itself and calls its ConfigDSN count times on one thread (a refused request
 *   type, and every tenth time a configure of data source "Race") while another thread allocates and frees
 *   count environments; prints "race config=<TRUE results> env=<allocations that succeeded>".
 */
#include <odbcinst.h>
#include <sql.h>

#include <dlfcn.h>
#include <pthread.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* UTF-8 to UTF-16, NULs kept; returns the number of units written. */
static size_t ToUtf16(const char* in, size_t length, SQLWCHAR* out)
{
    size_t count = 0;
    for (size_t i = 0; i < length;)
    {
        unsigned char c = (unsigned char)in[i];
        unsigned long point = c;
        size_t extra = 0;
        if (c >= 0xF0)
        {
            point = c & 0x07;
            extra = 3;
        }
        else if (c >= 0xE0)
        {
            point = c & 0x0F;
            extra = 2;
        }
        else if (c >= 0xC0)
        {
            point = c & 0x1F;
            extra = 1;
        }
        for (size_t k = 1; (k <= extra) && (i + k < length); ++k)
            point = (point << 6) | ((unsigned char)in[i + k] & 0x3F);
        i += extra + 1;
        if (point >= 0x10000)
        {
            point -= 0x10000;
            out[count++] = (SQLWCHAR)(0xD800 + (point >> 10));
            out[count++] = (SQLWCHAR)(0xDC00 + (point & 0x3FF));
        }
        else
            out[count++] = (SQLWCHAR)point;
    }
    return count;
}

typedef BOOL (*ConfigDSNFunction)(HWND, WORD, LPCSTR, LPCSTR);
typedef SQLRETURN (*AllocHandleFunction)(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
typedef SQLRETURN (*FreeHandleFunction)(SQLSMALLINT, SQLHANDLE);

struct Race
{
    ConfigDSNFunction m_configDSN;
    const char* m_driver;
    long m_count;
    long m_succeeded;
};

static void* ConfigureLoop(void* argument)
{
    struct Race* race = argument;
    static const char configure[] = "DSN=Race\0Host=h\0";
    for (long i = 0; i < race->m_count; ++i)
    {
        if (0 == (i % 10))
            race->m_succeeded += race->m_configDSN(NULL, ODBC_CONFIG_DSN, race->m_driver, configure) ? 1 : 0;
        else
            race->m_configDSN(NULL, 7, race->m_driver, "\0");
    }
    return NULL;
}

static int RunRace(const char* libraryPath, const char* driver, long count)
{
    void* library = dlopen(libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (NULL == library)
    {
        printf("dlopen failed: %s\n", dlerror());
        return 1;
    }
    struct Race race = {(ConfigDSNFunction)dlsym(library, "ConfigDSN"), driver, count, 0};
    AllocHandleFunction allocHandle = (AllocHandleFunction)dlsym(library, "SQLAllocHandle");
    FreeHandleFunction freeHandle = (FreeHandleFunction)dlsym(library, "SQLFreeHandle");
    if ((NULL == race.m_configDSN) || (NULL == allocHandle) || (NULL == freeHandle))
        return 1;
    pthread_t thread;
    if (0 != pthread_create(&thread, NULL, ConfigureLoop, &race))
        return 1;
    long environments = 0;
    for (long i = 0; i < count; ++i)
    {
        SQLHANDLE environment = SQL_NULL_HANDLE;
        if (SQL_SUCCEEDED(allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        {
            ++environments;
            freeHandle(SQL_HANDLE_ENV, environment);
        }
    }
    pthread_join(thread, NULL);
    printf("race config=%ld env=%ld\n", race.m_succeeded, environments);
    return 0;
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    if ((5 == argc) && (0 == strcmp(argv[1], "race")))
        return RunRace(argv[2], argv[3], strtol(argv[4], NULL, 10));
    if (argc < 4)
    {
        fprintf(stderr, "usage: %s <A|W|AH|WH> <request> <driver> [<key=value>...]\n", argv[0]);
        return 2;
    }
    const int isWide = ('W' == argv[1][0]);
    HWND window = (NULL != strchr(argv[1], 'H')) ? (HWND)(void*)0x1234 : NULL;
    const WORD request = (WORD)atoi(argv[2]);

    size_t length = 0;
    for (int i = 4; i < argc; ++i)
        length += strlen(argv[i]) + 1;
    char* attributes = calloc(length + 2, 1);
    size_t position = 0;
    for (int i = 4; i < argc; ++i)
    {
        memcpy(attributes + position, argv[i], strlen(argv[i]));
        position += strlen(argv[i]) + 1;
    }
    /* An empty list is two NULs. */
    const size_t listLength = (0 == length) ? 2 : length + 1;

    BOOL result = 0;
    if (isWide)
    {
        SQLWCHAR* wideAttributes = calloc(listLength + 2, sizeof(SQLWCHAR));
        SQLWCHAR* wideDriver = calloc(strlen(argv[3]) + 1, sizeof(SQLWCHAR));
        ToUtf16(attributes, listLength, wideAttributes);
        ToUtf16(argv[3], strlen(argv[3]) + 1, wideDriver);
        result = SQLConfigDataSourceW(window, request, wideDriver, wideAttributes);
        free(wideAttributes);
        free(wideDriver);
    }
    else
        result = SQLConfigDataSource(window, request, argv[3], attributes);
    printf("%s rc=%d\n", isWide ? "SQLConfigDataSourceW" : "SQLConfigDataSource", (int)result);
    free(attributes);

    for (WORD record = 1; record <= 8; ++record)
    {
        DWORD code = 0;
        char message[SQL_MAX_MESSAGE_LENGTH + 1] = {0};
        WORD messageLength = 0;
        if (SQL_SUCCESS != SQLInstallerError(record, &code, message, sizeof(message), &messageLength))
            break;
        printf("installer %lu %s\n", (unsigned long)code, message);
    }
    return 0;
}
