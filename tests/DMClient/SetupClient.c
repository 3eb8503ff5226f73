/*
 * A small installer client for the Driver Manager tests: SQLConfigDataSource or SQLConfigDataSourceW with one
 * request, then every error the installer holds. It prints:
 *   SQLConfigDataSource rc=<0|1>          (or SQLConfigDataSourceW)
 *   installer <code> <message>
 *
 * Usage: setupclient <A|W|AH|WH> <request> <driver> [<key=value>...]
 *   A uses the ANSI call, W the wide one; H passes a window handle (an address that is never a window).
 *   Each pair is one argument (UTF-8); the attribute list is the pairs, each ended by a NUL, and a final NUL.
 */
#include <odbcinst.h>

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

int main(int argc, char** argv)
{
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
