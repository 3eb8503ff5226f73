/*
 * A small ODBC application for the Driver Manager tests: it drives what isql and pyodbc cannot, through the
 * unixODBC Driver Manager (linked) or, for the calls made before any environment exists, by loading the
 * driver library itself. It prints one line per result, which the tests read:
 *   <function> rc=<SQLRETURN>
 *   diag <SQLSTATE> <native error> <message>
 *   threads=<count> mapped=<0|1> grown=<bytes> later=<bytes> kept=<bytes>
 *
 * Commands:
 *   connect <connection string>          SQLDriverConnect and the connection's diagnostics.
 *   cycles <connection string> <count> <library path> [<library kept loaded>...]
 *                                        count times: an environment, a connection attempt, both freed; then
 *                                        the most threads seen after a cycle (CountThreads), whether the
 *                                        library was still mapped after the last one, and how much more heap
 *                                        was in use after the last cycle than after the first (grown) and
 *                                        than after the middle one (later: what the cycles keep adding once
 *                                        every cache filled once is full); under the sanitizer, how much of
 *                                        what grew after the first cycle is neither the C library's exit
 *                                        handlers nor the Driver Manager's libraries' own (kept, -1 when not
 *                                        instrumented; see DriverSideInUse).
 *   querycycles <connection string> <count> <query> <library path> [<library kept loaded>...]
 *                                        as cycles, each connection running the query and fetching it whole.
 *   direct <library path> [<library kept loaded>...]
 *                                        loads the driver library without the Driver Manager and calls it
 *                                        before, during and after the life of an environment.
 *   arguments <library path> <connection string> <query> [<library kept loaded>...]
 *                                        loads the driver library without the Driver Manager, connects, runs
 *                                        the query, fetches a row and makes the calls whose arguments a
 *                                        Driver Manager would refuse itself (null and negative buffers, a
 *                                        null cursor name), with the diagnostics of each.
 *   async <connection string> <latch file> <query>
 *                                        runs the query asynchronously while the latch file exists (the test
 *                                        driver holds Execute as long as it is there, see its switch
 *                                        ExecuteLatchFile): a call, a call once Execute is held, then the
 *                                        calls until the execution completes, and the first column of each
 *                                        row ("row <text>").
 *   arrays <connection string> <query> <rows|columns> [numbers]
 *                                        fetches the bulk query's result (the test driver's TEST_BULK_QUERY,
 *                                        or with "numbers" its TEST_BULK_NUMBERS_QUERY)
 *                                        into 1000-row arrays, bound in packed rows from an odd address or
 *                                        column-wise from an odd address: per row set the return code, the
 *                                        rows fetched, a hash of every byte of the arrays and of the status
 *                                        array, and the diagnostics' count and hash (state, row, column);
 *                                        after the first row set the second row's first value
 *                                        ("second <text>", a number for the numbers query).
 *   typesets <connection string> <query> <rows|columns> <targets> [<row set size> <bind offset>]
 *                                        the targets are each column's C types (ODBC codes separated by
 *                                        ",", the columns by ";"); set n binds each column as its n-th C type
 *                                        (counted round its list) and fetches the query's result as "arrays"
 *                                        does, for every n up to the longest list ("set <n>" before each);
 *                                        a column with an empty list stays unbound. The row set size is
 *                                        1000 unless given; a bind offset other than 0 is set through
 *                                        SQL_ATTR_ROW_BIND_OFFSET_PTR.
 *   script <connection string>           runs the commands of standard input on one connection (see Script).
 *   sessions <connection string>         runs the commands of standard input on several connections of one
 *                                        environment (see Sessions).
 *   steps <connection string> <step>...
 *                                        connects and runs the steps in order: "sql:<text>" runs the text and
 *                                        fetches its rows, "catalog:<name>" sets SQL_ATTR_CURRENT_CATALOG,
 *                                        "attr:<attribute>=<number>" sets an integer connection attribute,
 *                                        "reset" sets SQL_ATTR_RESET_CONNECTION, "answers" prints the
 *                                        connection's attributes and SQLGetInfo answers that its state
 *                                        decides, one "<name>=<value>" line each.
 *   race <connection string> <scenario> <rounds> <seconds>
 *                                        threads that call on the handles of one connection at once (see
 *                                        Race); a run that has not ended within the seconds is a hang.
 *   txnrace <connection string> <scenario> <table> <seconds>
 *                                        threads that end the transaction of one connection while others
 *                                        prepare and insert in it (see TxnRace).
 *   catalogmemory <connection string> <sets> <uses>
 *                                        what SQL_ATTR_CURRENT_CATALOG sets and USE statements leave in memory
 *                                        (see CatalogMemory).
 *   heldprepare <connection string> <autocommit 0|1> <text>
 *                                        the calls beside a prepare that the server holds (see HeldPrepare).
 *   soak <connection string> <threads> <seconds> <rows> <query> [<hold>]
 *                                        threads that connect, query, fetch and free over and over for the
 *                                        seconds (see Soak); a thread that stops is a stall.
 *   endbeside <connection string> <call> <disconnect|free> <rounds> [<library kept loaded>...]
 *                                        SQLDisconnect (and SQLFreeHandle of the connection) while another
 *                                        thread is inside a statement call, each round in a child process
 *                                        (see EndBeside); a library kept loaded (the driver) is loaded once,
 *                                        before the children are forked.
 *   connbeside <connection string> <call> <disconnect|free|environment> <single|second> <rounds> <library>
 *                                        the end of a connection (SQLDisconnect; then SQLFreeHandle of the
 *                                        connection; then of the environment) while another thread calls on
 *                                        the connection handle (three threads for the call "shared": one
 *                                        sets attributes, two read), with or without a second connection of the
 *                                        environment, each round in a child process whose death is told by
 *                                        the library it happened in (see ConnBeside); the driver library is
 *                                        loaded once, before the children are forked, and kept.
 *   asyncpoll <connection string> <rounds> <library>
 *                                        SQLDisconnect while another thread polls an asynchronous fetch (see
 *                                        AsyncPoll), each round in a child process, the driver kept loaded.
 *   pool <connection string> <rounds> <milliseconds> <library>
 *                                        a pool's health check (SQL_ATTR_CONNECTION_DEAD) beside its
 *                                        evictions (see PoolRound), each round in a child process.
 * The libraries kept loaded are loaded first and never closed, as by an application that uses them too.
 * The libraries kept loaded are loaded first and never closed, as by an application that uses them too.
 *
 * This file reads the arguments and runs the subcommand from the table below. The harness (forked rounds,
 * the death classifier, deadline joins, diagnostics, connection set-up) is DMHarness.c; each family of
 * scenarios has a source of its own, and DMClient.h declares what they share.
 */
#include "DMClient.h"

/* The subcommands, each given the whole command line once its count of arguments is one it takes. */
static int CommandConnect(int argc, char** argv)
{
    return ConnectOnce(argv[2], 1);
}

static int CommandCycles(int argc, char** argv)
{
    return Cycles(argv[2], strtol(argv[3], NULL, 10), argv[4], argc - 5, argv + 5);
}

static int CommandQueryCycles(int argc, char** argv)
{
    s_cycleQuery = argv[4];
    return Cycles(argv[2], strtol(argv[3], NULL, 10), argv[5], argc - 6, argv + 6);
}

static int CommandDirect(int argc, char** argv)
{
    return KeepLoaded(argc - 3, argv + 3) || Direct(argv[2]);
}

static int CommandArguments(int argc, char** argv)
{
    return KeepLoaded(argc - 5, argv + 5) || Arguments(argv[2], argv[3], argv[4]);
}

static int CommandAsync(int argc, char** argv)
{
    return Async(argv[2], argv[3], argv[4]);
}

static int CommandArrays(int argc, char** argv)
{
    return Arrays(argv[2], argv[3], 0 == strcmp(argv[4], "rows"),
                  (6 == argc) && (0 == strcmp(argv[5], "numbers")));
}

static int CommandTypeSets(int argc, char** argv)
{
    return TypeSets(argv[2], argv[3], 0 == strcmp(argv[4], "rows"), argv[5],
                    (8 == argc) ? (SQLULEN)strtoul(argv[6], NULL, 10) : ROWS,
                    (8 == argc) ? (SQLLEN)strtol(argv[7], NULL, 10) : 0);
}

static int CommandScript(int argc, char** argv)
{
    return Script(argv[2]);
}

static int CommandScript2(int argc, char** argv)
{
    s_odbcVersion = SQL_OV_ODBC2;
    return Script(argv[2]);
}

static int CommandSessions(int argc, char** argv)
{
    return Sessions(argv[2]);
}

static int CommandSteps(int argc, char** argv)
{
    return Steps(argv[2], argc - 3, argv + 3);
}

static int CommandRace(int argc, char** argv)
{
    return Race(argv[2], argv[3], strtol(argv[4], NULL, 10), strtol(argv[5], NULL, 10));
}

static int CommandTxnRace(int argc, char** argv)
{
    return TxnRace(argv[2], argv[3], argv[4], strtol(argv[5], NULL, 10));
}

static int CommandTxnLost(int argc, char** argv)
{
    return TxnLost(argv[2], argv[3], strtol(argv[4], NULL, 10));
}

static int CommandLostCommits(int argc, char** argv)
{
    return LostCommits(argv[2], argv[3], strtol(argv[4], NULL, 10));
}

static int CommandAsyncMore(int argc, char** argv)
{
    return AsyncMoreResults(argv[2], argv[3], strtol(argv[4], NULL, 10));
}

static int CommandAsyncDescribe(int argc, char** argv)
{
    return AsyncDescribe(argv[2], strtol(argv[3], NULL, 10));
}

static int CommandCatalogMemory(int argc, char** argv)
{
    return CatalogMemory(argv[2], strtol(argv[3], NULL, 10), strtol(argv[4], NULL, 10));
}

static int CommandHeldPrepare(int argc, char** argv)
{
    return HeldPrepareCalls(argv[2], (int)strtol(argv[3], NULL, 10), argv[4]);
}

static int CommandSoak(int argc, char** argv)
{
    return Soak(argv[2], (int)strtol(argv[3], NULL, 10), strtol(argv[4], NULL, 10), strtol(argv[5], NULL, 10),
                argv[6], (8 == argc) ? strtol(argv[7], NULL, 10) : 0);
}

static int CommandEndBeside(int argc, char** argv)
{
    return KeepLoaded(argc - 6, argv + 6) || ((argc > 6) && NoteDriverLibrary(argv[6])) ||
           EndBeside(argv[2], argv[3], argv[4], (int)strtol(argv[5], NULL, 10));
}

static int CommandConnBeside(int argc, char** argv)
{
    return KeepLoaded(1, argv + 7) || NoteDriverLibrary(argv[7]) ||
           ConnBeside(argv[2], argv[3], argv[4], argv[5], (int)strtol(argv[6], NULL, 10));
}

static int CommandAsyncPoll(int argc, char** argv)
{
    return KeepLoaded(1, argv + 4) || NoteDriverLibrary(argv[4]) ||
           AsyncPoll(argv[2], (int)strtol(argv[3], NULL, 10));
}

static int CommandForkBeside(int argc, char** argv)
{
    return ForkBesideScenario(argv[2], (int)strtol(argv[3], NULL, 10), (int)strtol(argv[4], NULL, 10),
                              argv[5]);
}

static int CommandPool(int argc, char** argv)
{
    return KeepLoaded(1, argv + 5) || NoteDriverLibrary(argv[5]) ||
           PoolScenario(argv[2], (int)strtol(argv[3], NULL, 10), strtol(argv[4], NULL, 10));
}

/* The counts of arguments a subcommand takes, as argc counts them (the program and the subcommand
 * included): a bit per count, the last bit standing for that count and every larger one. */
#define ARGC(count) ((uint64_t)1 << (count))
#define ARGC_FROM(count) (~(uint64_t)0 << (count))

static const struct Command
{
    const char* name;
    uint64_t argcs;
    int (*run)(int argc, char** argv);
    const char* usage;
} COMMANDS[] = {
    {"connect", ARGC(3), CommandConnect, "connect <connection string>"},
    {"cycles", ARGC_FROM(5), CommandCycles, "cycles <connection string> <count> <library> [<kept>...]"},
    {"querycycles", ARGC_FROM(6), CommandQueryCycles,
     "querycycles <connection string> <count> <query> <library> [<kept>...]"},
    {"direct", ARGC_FROM(3), CommandDirect, "direct <library> [<kept>...]"},
    {"arguments", ARGC_FROM(5), CommandArguments,
     "arguments <library> <connection string> <query> [<kept>...]"},
    {"async", ARGC(5), CommandAsync, "async <connection string> <latch file> <query>"},
    {"arrays", ARGC(5) | ARGC(6), CommandArrays,
     "arrays <connection string> <query> <rows|columns> [numbers]"},
    {"typesets", ARGC(6) | ARGC(8), CommandTypeSets,
     "typesets <connection string> <query> <rows|columns> <targets> [<row set size> <bind offset>]"},
    {"script", ARGC(3), CommandScript, "script <connection string>"},
    {"script2", ARGC(3), CommandScript2, "script2 <connection string>"},
    {"sessions", ARGC(3), CommandSessions, "sessions <connection string>"},
    {"steps", ARGC_FROM(3), CommandSteps, "steps <connection string> <step>..."},
    {"race", ARGC(6), CommandRace, "race <connection string> <scenario> <rounds> <seconds>"},
    {"txnrace", ARGC(6), CommandTxnRace, "txnrace <connection string> <scenario> <table> <seconds>"},
    {"txnlost", ARGC(5), CommandTxnLost, "txnlost <connection string> <table> <seconds>"},
    {"lostcommits", ARGC(5), CommandLostCommits, "lostcommits <connection string> <table> <seconds>"},
    {"asyncmore", ARGC(5), CommandAsyncMore, "asyncmore <connection string> <table> <rounds>"},
    {"asyncdescribe", ARGC(4), CommandAsyncDescribe, "asyncdescribe <connection string> <rounds>"},
    {"catalogmemory", ARGC(5), CommandCatalogMemory, "catalogmemory <connection string> <sets> <uses>"},
    {"heldprepare", ARGC(5), CommandHeldPrepare, "heldprepare <connection string> <autocommit 0|1> <text>"},
    {"soak", ARGC(7) | ARGC(8), CommandSoak,
     "soak <connection string> <threads> <seconds> <rows> <query> [<hold>]"},
    {"endbeside", ARGC_FROM(6), CommandEndBeside,
     "endbeside <connection string> <call> <disconnect|free> <rounds> [<kept>...]"},
    {"connbeside", ARGC(8), CommandConnBeside,
     "connbeside <connection string> <call> <disconnect|free|environment> <single|second> <rounds> "
     "<library>"},
    {"asyncpoll", ARGC(5), CommandAsyncPoll, "asyncpoll <connection string> <rounds> <library>"},
    {"pool", ARGC(6), CommandPool, "pool <connection string> <rounds> <milliseconds> <library>"},
    {"forkbeside", ARGC(6), CommandForkBeside, "forkbeside <connection string> <rounds> <threads> <library>"},
};

/* Whether a subcommand that takes the counts in_argcs takes in_argc arguments. */
static int TakesArgc(uint64_t in_argcs, int in_argc)
{
    return 0 != ((in_argcs >> ((in_argc < 63) ? in_argc : 63)) & 1u);
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    const size_t count = sizeof COMMANDS / sizeof COMMANDS[0];
    for (size_t i = 0; (2 <= argc) && (i < count); ++i)
    {
        if ((0 == strcmp(argv[1], COMMANDS[i].name)) && TakesArgc(COMMANDS[i].argcs, argc))
            return COMMANDS[i].run(argc, argv);
    }
    fprintf(stderr, "usage: %s", argv[0]);
    for (size_t i = 0; i < count; ++i)
        fprintf(stderr, "%s%s", (0 == i) ? " " : " | ", COMMANDS[i].usage);
    fputc('\n', stderr);
    return 2;
}
