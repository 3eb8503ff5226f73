/*
 * A small ODBC application for the Driver Manager tests: it drives what isql and pyodbc cannot, through the
 * unixODBC Driver Manager (linked) or, for the calls made before any environment exists, by loading the
 * driver library itself. It prints one line per result, which the tests read:
 *   <function> rc=<SQLRETURN>
 *   diag <SQLSTATE> <native error> <message>
 *
 * This file reads the arguments and runs the subcommand from the table below (COMMANDS), which also says
 * what each one does: run without one to read it. Libraries kept loaded are loaded first and never closed, as
 * by an application that uses them too. The harness (forked rounds, the death classifier, deadline joins,
 * diagnostics, connection set-up) is DMHarness.c; each family of scenarios has a source of its own, and
 * DMClient.h declares what they share.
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
    const char* what;
} COMMANDS[] = {
    {"connect", ARGC(3), CommandConnect, "connect <connection string>",
     "SQLDriverConnect and the connection's diagnostics."},
    {"cycles", ARGC_FROM(5), CommandCycles, "cycles <connection string> <count> <library> [<kept>...]",
     "count times: an environment, a connection attempt, both freed; then the most threads seen after a "
     "cycle, "
     "whether the library was still mapped after the last one, and how much more heap was in use after the "
     "last "
     "cycle than after the first and than after the middle one (see Cycles)."},
    {"querycycles", ARGC_FROM(6), CommandQueryCycles,
     "querycycles <connection string> <count> <query> <library> [<kept>...]",
     "as cycles, each connection running the query and fetching it whole."},
    {"direct", ARGC_FROM(3), CommandDirect, "direct <library> [<kept>...]",
     "loads the driver library without the Driver Manager and calls it before, during and after the life of "
     "an "
     "environment."},
    {"arguments", ARGC_FROM(5), CommandArguments,
     "arguments <library> <connection string> <query> [<kept>...]",
     "loads the driver library without the Driver Manager, connects, runs the query, fetches a row and makes "
     "the "
     "calls whose arguments a Driver Manager would refuse itself, with the diagnostics of each."},
    {"async", ARGC(5), CommandAsync, "async <connection string> <latch file> <query>",
     "runs the query asynchronously while the latch file exists (the test driver holds Execute while it is "
     "there), polls it to its end and prints the first column of each row (see Async)."},
    {"arrays", ARGC(5) | ARGC(6), CommandArrays,
     "arrays <connection string> <query> <rows|columns> [numbers]",
     "fetches the test driver's bulk query (or its numbers query) into 1000-row arrays bound by rows or by "
     "columns from an odd address, with a hash of each row set (see Arrays)."},
    {"typesets", ARGC(6) | ARGC(8), CommandTypeSets,
     "typesets <connection string> <query> <rows|columns> <targets> [<row set size> <bind offset>]",
     "fetches the query as arrays does, once per set of C types drawn from the targets (each column's ODBC "
     "codes "
     "separated by \",\", the columns by \";\"; see TypeSets)."},
    {"script", ARGC(3), CommandScript, "script <connection string>",
     "runs the commands of standard input on one connection (see Script)."},
    {"script2", ARGC(3), CommandScript2, "script2 <connection string>",
     "as script, by an application that declares ODBC 2 and reads its statement errors with SQLError."},
    {"sessions", ARGC(3), CommandSessions, "sessions <connection string>",
     "runs the commands of standard input on several connections of one environment (see Sessions)."},
    {"steps", ARGC_FROM(3), CommandSteps, "steps <connection string> <step>...",
     "connects and runs the steps in order: \"sql:<text>\", \"catalog:<name>\", "
     "\"attr:<attribute>=<number>\", "
     "\"reset\", \"answers\" (see Steps)."},
    {"race", ARGC(6), CommandRace, "race <connection string> <scenario> <rounds> <seconds>",
     "threads that call on the handles of one connection at once (see Race); a run not ended within the "
     "seconds "
     "is a hang."},
    {"txnrace", ARGC(6), CommandTxnRace, "txnrace <connection string> <scenario> <table> <seconds>",
     "threads that end the transaction of one connection while others prepare and insert in it (see "
     "TxnRace)."},
    {"txnlost", ARGC(5), CommandTxnLost, "txnlost <connection string> <table> <seconds>",
     "threads of statements on one connection while the server loses its transaction (see TxnLost)."},
    {"lostcommits", ARGC(5), CommandLostCommits, "lostcommits <connection string> <table> <seconds>",
     "threads that insert and commit while the server loses the transaction; what the commits reported "
     "against "
     "what a second connection reads (see LostCommits)."},
    {"asyncmore", ARGC(5), CommandAsyncMore, "asyncmore <connection string> <table> <rounds>",
     "asynchronous INSERTs and SQLMoreResults after them, round by round (see AsyncMoreResults)."},
    {"asyncdescribe", ARGC(4), CommandAsyncDescribe, "asyncdescribe <connection string> <rounds>",
     "the describe functions on asynchronous statements (see AsyncDescribe)."},
    {"catalogmemory", ARGC(5), CommandCatalogMemory, "catalogmemory <connection string> <sets> <uses>",
     "what SQL_ATTR_CURRENT_CATALOG sets and USE statements leave in memory (see CatalogMemory)."},
    {"heldprepare", ARGC(5), CommandHeldPrepare, "heldprepare <connection string> <autocommit 0|1> <text>",
     "the calls beside a prepare that the server holds (see HeldPrepareCalls)."},
    {"soak", ARGC(7) | ARGC(8), CommandSoak,
     "soak <connection string> <threads> <seconds> <rows> <query> [<hold>]",
     "threads that connect, query, fetch and free over and over for the seconds; a thread that stops is a "
     "stall "
     "(see Soak)."},
    {"endbeside", ARGC_FROM(6), CommandEndBeside,
     "endbeside <connection string> <call> <disconnect|free> <rounds> [<kept>...]",
     "SQLDisconnect (and SQLFreeHandle of the connection) while another thread is inside a statement call, "
     "each "
     "round in a child process (see EndBeside); the first library kept is the driver."},
    {"connbeside", ARGC(8), CommandConnBeside,
     "connbeside <connection string> <call> <disconnect|free|environment> <single|second> <rounds> <library>",
     "the end of a connection while other threads call on its handle, with or without a second connection of "
     "the "
     "environment, each round in a child process whose death is told by the library it happened in (see "
     "ConnBeside)."},
    {"asyncpoll", ARGC(5), CommandAsyncPoll, "asyncpoll <connection string> <rounds> <library>",
     "SQLDisconnect while another thread polls an asynchronous fetch, each round in a child process (see "
     "AsyncPoll)."},
    {"pool", ARGC(6), CommandPool, "pool <connection string> <rounds> <milliseconds> <library>",
     "a pool's health check (SQL_ATTR_CONNECTION_DEAD) beside its evictions, each round in a child process "
     "(see "
     "PoolScenario)."},
    {"forkbeside", ARGC(6), CommandForkBeside, "forkbeside <connection string> <rounds> <threads> <library>",
     "children forked while threads call the driver library, each connecting and querying through unixODBC "
     "(see "
     "ForkBesideScenario)."},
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
    fprintf(stderr, "usage: %s <subcommand> <argument>...\n", argv[0]);
    for (size_t i = 0; i < count; ++i)
        fprintf(stderr, "  %s\n      %s\n", COMMANDS[i].usage, COMMANDS[i].what);
    return 2;
}
