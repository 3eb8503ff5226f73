/* What the sources of the Driver Manager test client share: the harness (DMHarness.c), the line a script
 * command runs on (the table of script commands is in DMScript.c), and the scenario entries that main() runs
 * from its table of subcommands (DMClient.c). */
#ifndef VELMO_DMCLIENT_H
#define VELMO_DMCLIENT_H

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <sql.h>
#include <sqlext.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <execinfo.h>
#include <link.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

/* The client's own functions stay inside the executable, which exports its symbols (Velmo_GetStepKey):
 * none of these names may stand in for a library's. */
#pragma GCC visibility push(hidden)

/* Calls the function until it no longer answers SQL_STILL_EXECUTING. */
#define POLL(result, call)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        (result) = (call);                                                                                   \
    } while (SQL_STILL_EXECUTING == (result))

/* The rows of an array fetch's row set unless given. */
enum
{
    ROWS = 1000
};

/* What the rounds of a scenario came to. */
struct RoundTally
{
    int clean;
    int refused;
    int hung;
    int failed;
    int driverDeaths;
    int unixOdbcDeaths;
    int otherDeaths;
    /* Of the deaths, those that ended the process with SIGABRT. */
    int aborts;
};

/* A line of the script commands ("script" and "sessions", one table in DMScript.c) and what it works on. A
 * command that frees the statement, or ends the connection with it, sets the statement to SQL_NULL_HSTMT.
 * For "sessions", the command also sets the SQLRETURN its line prints, the handle whose records follow that
 * line, words after its rc, and what runs once they are printed. */
struct ScriptLine
{
    const char* connectionString;
    SQLHENV environment;
    SQLHDBC* connection;
    SQLHSTMT* statement;
    const char* command;
    const char* rest;
    SQLRETURN rc;
    SQLSMALLINT handleType;
    SQLHANDLE handle;
    char extra[64];
    void (*then)(struct ScriptLine* line);
};

/* What a script command runs on its line. */
typedef void ScriptCommand(struct ScriptLine* line);

/* The harness (DMHarness.c). */
extern SQLINTEGER s_odbcVersion;
void PrintDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
int CountThreads(void);
/* dlopen of the library, NULL after "dlopen failed: <why>" when it cannot be loaded. */
void* OpenLibrary(const char* path);
int KeepLoaded(int count, char** paths);
/* An environment of the script's ODBC version, a connection by the string and a statement; NULL when the
 * connection or the statement failed, after the connection's records are printed. */
SQLHSTMT ConnectOrReport(const char* connectionString, SQLHENV* out_environment, SQLHDBC* out_connection);
void Disconnect(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement);
long NowMs(void);
struct timespec DeadlineIn(long in_seconds);
void JoinOrHang(pthread_t in_thread, const struct timespec* in_until, const char* in_hung);
void HandleFirstState(SQLSMALLINT type, SQLHANDLE handle, char out_state[6]);
void FirstState(SQLHSTMT statement, char out_state[6]);
int NoteDriverLibrary(const char* path);
void ForkRound(int (*in_round)(void*, int), void* in_context, int number, unsigned in_seconds,
               const char* in_refusedMark, struct RoundTally* io_tally);
/* ForkRound in_rounds times from a process that runs one thread only (else says so, named in_name, and
 * returns 1), into a tally it zeroes first. */
int ForkRounds(const char* in_name, int (*in_round)(void*, int), void* in_context, int in_rounds,
               unsigned in_seconds, const char* in_refusedMark, struct RoundTally* out_tally);
void PrintTally(const struct RoundTally* tally);

/* Lifetimes (DMLifetimes.c). */
extern const char* s_cycleQuery;
int ConnectOnce(const char* connectionString, int verbose);
int Cycles(const char* connectionString, long count, const char* libraryPath, int keptCount,
           char** keptPaths);
int Direct(const char* libraryPath);
int Arguments(const char* libraryPath, const char* connectionString, const char* query);
int CatalogMemory(const char* connectionString, long sets, long uses);

/* A fork beside calls under way (DMFork.c). */
int ForkBesideScenario(const char* connectionString, int rounds, int threads, const char* libraryPath);

/* The end of a connection beside calls (DMEnds.c). */
int EndBeside(const char* connectionString, const char* call, const char* end, int rounds);
int AsyncPoll(const char* connectionString, int rounds);
int PoolScenario(const char* connectionString, int rounds, long milliseconds);

/* The end of a connection beside calls on its handle (DMConnBeside.c). */
int ConnBeside(const char* connectionString, const char* call, const char* end, const char* second,
               int rounds);

/* Asynchronous calls (DMAsync.c). */
int Async(const char* connectionString, const char* latchFile, const char* query);
ScriptCommand AsyncCancel, AsyncFetch, AsyncBlocks, AsyncDisconnect;
int AsyncMoreResults(const char* connectionString, const char* table, long rounds);
int AsyncDescribe(const char* connectionString, long rounds);

/* Cancels and DELETEs (DMCancels.c). */
ScriptCommand CancelLoop, ThreadCancel, HeldCancel, StepCancel, GetDataCancel, HeldFree, TwoEnds;
SQLRETURN IdleCancel(SQLHSTMT statement, int isOnThread);
/* The lines of the file at path that hold text (0 when it cannot be read). */
int CountLinesWith(const char* path, const char* text);

/* Transactions (DMTransactions.c). */
long ReadCommittedValues(const char* connectionString, const char* table, long* out_values, long capacity);
int TxnRace(const char* connectionString, const char* scenario, const char* table, long seconds);
int TxnLost(const char* connectionString, const char* table, long seconds);
int LostCommits(const char* connectionString, const char* table, long seconds);

/* Fetches and values (DMFetch.c). */
int Arrays(const char* connectionString, const char* query, int isRowWise, int isNumbers);
int TypeSets(const char* connectionString, const char* query, int isRowWise, const char* targets,
             SQLULEN rowSetSize, SQLLEN bindOffset);
ScriptCommand VolumeArrays, LongText, ParameterArray, RowSetChanges, GetDataHex, BindColumn, FetchBound,
    DescribeHex, PrintColumns, ExtendedFetch, RowSets;

/* The script, steps and sessions (DMScript.c). */
int Script(const char* connectionString);
int Steps(const char* connectionString, int count, char** steps);
int Sessions(const char* connectionString);

/* Threads on shared handles (DMRaces.c). */
int Race(const char* connectionString, const char* scenario, long rounds, long seconds);
int HeldPrepareCalls(const char* connectionString, int autocommit, const char* text);

/* Soaks (DMSoak.c). */
int Soak(const char* connectionString, int threads, long seconds, long rows, const char* query, long hold);

#pragma GCC visibility pop

#endif
