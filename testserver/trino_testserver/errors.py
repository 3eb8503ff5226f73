"""Query failures with Trino's error names, codes and types."""

# Trino's standard error codes: name -> (code, type)
_USER_ERRORS = [
    "GENERIC_USER_ERROR", "SYNTAX_ERROR", "ABANDONED_QUERY", "USER_CANCELED", "PERMISSION_DENIED", "NOT_FOUND",
    "FUNCTION_NOT_FOUND", "INVALID_FUNCTION_ARGUMENT", "DIVISION_BY_ZERO", "INVALID_CAST_ARGUMENT",
    "OPERATOR_NOT_FOUND", "INVALID_VIEW", "ALREADY_EXISTS", "NOT_SUPPORTED", "INVALID_SESSION_PROPERTY",
    "INVALID_WINDOW_FRAME", "CONSTRAINT_VIOLATION", "TRANSACTION_CONFLICT", "INVALID_TABLE_PROPERTY",
    "NUMERIC_VALUE_OUT_OF_RANGE", "UNKNOWN_TRANSACTION", "NOT_IN_TRANSACTION", "TRANSACTION_ALREADY_ABORTED",
    "READ_ONLY_VIOLATION", "MULTI_CATALOG_WRITE_CONFLICT", "AUTOCOMMIT_WRITE_CONFLICT",
    "UNSUPPORTED_ISOLATION_LEVEL", "INCOMPATIBLE_CLIENT", "SUBQUERY_MULTIPLE_ROWS", "PROCEDURE_NOT_FOUND",
    "INVALID_PROCEDURE_ARGUMENT", "QUERY_REJECTED", "AMBIGUOUS_FUNCTION_CALL", "INVALID_SCHEMA_PROPERTY",
    "SCHEMA_NOT_EMPTY", "QUERY_TEXT_TOO_LARGE", "UNSUPPORTED_SUBQUERY", "EXCEEDED_FUNCTION_MEMORY_LIMIT",
    "ADMINISTRATIVELY_KILLED", "INVALID_COLUMN_PROPERTY", "QUERY_HAS_TOO_MANY_STAGES",
    "INVALID_SPATIAL_PARTITIONING", "INVALID_ANALYZE_PROPERTY", "TYPE_NOT_FOUND", "CATALOG_NOT_FOUND",
    "SCHEMA_NOT_FOUND", "TABLE_NOT_FOUND", "COLUMN_NOT_FOUND", "ROLE_NOT_FOUND", "SCHEMA_ALREADY_EXISTS",
    "TABLE_ALREADY_EXISTS", "COLUMN_ALREADY_EXISTS", "ROLE_ALREADY_EXISTS", "DUPLICATE_NAMED_QUERY",
    "DUPLICATE_COLUMN_NAME", "MISSING_COLUMN_NAME", "MISSING_CATALOG_NAME", "MISSING_SCHEMA_NAME",
    "TYPE_MISMATCH", "INVALID_LITERAL", "COLUMN_TYPE_UNKNOWN", "MISMATCHED_COLUMN_ALIASES", "AMBIGUOUS_NAME",
    "INVALID_COLUMN_REFERENCE", "MISSING_GROUP_BY", "MISSING_ORDER_BY", "MISSING_OVER", "NESTED_AGGREGATION",
    "NESTED_WINDOW", "EXPRESSION_NOT_IN_DISTINCT", "TOO_MANY_GROUPING_SETS", "FUNCTION_NOT_WINDOW",
    "FUNCTION_NOT_AGGREGATE", "EXPRESSION_NOT_AGGREGATE", "EXPRESSION_NOT_SCALAR", "EXPRESSION_NOT_CONSTANT",
    "INVALID_ARGUMENTS", "TOO_MANY_ARGUMENTS", "INVALID_PRIVILEGE", "DUPLICATE_PROPERTY",
    "INVALID_PARAMETER_USAGE", "VIEW_IS_STALE", "VIEW_IS_RECURSIVE", "NULL_TREATMENT_NOT_ALLOWED",
    "INVALID_ROW_FILTER", "INVALID_COLUMN_MASK", "MISSING_TABLE", "INVALID_RECURSIVE_REFERENCE",
    "MISSING_COLUMN_ALIASES", "NESTED_RECURSIVE", "INVALID_LIMIT_CLAUSE", "INVALID_ORDER_BY",
    "DUPLICATE_WINDOW_NAME", "INVALID_WINDOW_REFERENCE", "INVALID_PARTITION_BY",
    "INVALID_MATERIALIZED_VIEW_PROPERTY", "INVALID_LABEL", "INVALID_PROCESSING_MODE",
    "INVALID_NAVIGATION_NESTING", "INVALID_ROW_PATTERN", "NESTED_ROW_PATTERN_RECOGNITION",
    "TABLE_HAS_NO_COLUMNS", "INVALID_RANGE", "INVALID_PATTERN_RECOGNITION_FUNCTION", "TABLE_REDIRECTION_ERROR",
    "MISSING_VARIABLE_DEFINITIONS", "MISSING_RETURN_TYPE", "AMBIGUOUS_RETURN_TYPE", "MISSING_ARGUMENT",
    "DUPLICATE_PARAMETER_NAME", "INVALID_PATH", "JSON_INPUT_CONVERSION_ERROR", "JSON_OUTPUT_CONVERSION_ERROR",
    "PATH_EVALUATION_ERROR", "INVALID_JSON_LITERAL", "JSON_VALUE_RESULT_ERROR", "MERGE_TARGET_ROW_MULTIPLE_MATCHES",
    "INVALID_COPARTITIONING", "INVALID_TABLE_FUNCTION_INVOCATION", "DUPLICATE_RANGE_VARIABLE",
    "INVALID_CHECK_CONSTRAINT", "INVALID_CATALOG_PROPERTY", "CATALOG_UNAVAILABLE", "MISSING_RETURN",
    "DUPLICATE_COLUMN_OR_PATH_NAME", "MISSING_PATH_NAME", "INVALID_PLAN", "INVALID_VIEW_PROPERTY",
    "INVALID_ENTITY_KIND", "QUERY_EXCEEDED_COMPILER_LIMIT",
]
_INTERNAL_ERRORS = [
    "GENERIC_INTERNAL_ERROR", "TOO_MANY_REQUESTS_FAILED", "PAGE_TOO_LARGE", "PAGE_TRANSPORT_ERROR",
    "PAGE_TRANSPORT_TIMEOUT", "NO_NODES_AVAILABLE", "REMOTE_TASK_ERROR", "COMPILER_ERROR", "REMOTE_TASK_MISMATCH",
    "SERVER_SHUTTING_DOWN", "FUNCTION_IMPLEMENTATION_MISSING", "REMOTE_BUFFER_CLOSE_FAILED", "SERVER_STARTING_UP",
    "FUNCTION_IMPLEMENTATION_ERROR", "INVALID_PROCEDURE_DEFINITION", "PROCEDURE_CALL_FAILED",
    "AMBIGUOUS_FUNCTION_IMPLEMENTATION", "ABANDONED_TASK", "CORRUPT_SERIALIZED_IDENTITY", "CORRUPT_PAGE",
    "OPTIMIZER_TIMEOUT", "OUT_OF_SPILL_SPACE", "REMOTE_HOST_GONE", "CONFIGURATION_INVALID",
    "CONFIGURATION_UNAVAILABLE", "INVALID_RESOURCE_GROUP", "SERIALIZATION_ERROR", "REMOTE_TASK_FAILED",
    "EXCHANGE_MANAGER_NOT_CONFIGURED", "CATALOG_NOT_AVAILABLE", "CATALOG_STORE_ERROR",
]
_INSUFFICIENT_RESOURCES = [
    "GENERIC_INSUFFICIENT_RESOURCES", "EXCEEDED_GLOBAL_MEMORY_LIMIT", "QUERY_QUEUE_FULL", "EXCEEDED_TIME_LIMIT",
    "CLUSTER_OUT_OF_MEMORY", "EXCEEDED_CPU_LIMIT", "EXCEEDED_SPILL_LIMIT", "EXCEEDED_LOCAL_MEMORY_LIMIT",
    "ADMINISTRATIVELY_PREEMPTED", "EXCEEDED_SCAN_LIMIT", "EXCEEDED_TASK_DESCRIPTOR_STORAGE_CAPACITY",
    "EXCEEDED_WRITE_LIMIT",
]

ERROR_CODES = {}
for _base, _type, _names in ((0, "USER_ERROR", _USER_ERRORS), (0x10000, "INTERNAL_ERROR", _INTERNAL_ERRORS),
                             (0x20000, "INSUFFICIENT_RESOURCES", _INSUFFICIENT_RESOURCES)):
    for _i, _name in enumerate(_names):
        ERROR_CODES[_name] = (_base + _i, _type)
ERROR_CODES["UNSUPPORTED_TABLE_TYPE"] = (133001, "EXTERNAL")

# where a failure was raised, as the frames of a real server's stack show it; each stack has
# the one line of the generated class the server's executor runs it through
_STACKS = {
    "parse": [
        "io.trino.sql.parser.ErrorHandler.syntaxError(ErrorHandler.java:109)",
        "org.antlr.v4.runtime.ProxyErrorListener.syntaxError(ProxyErrorListener.java:41)",
        "org.antlr.v4.runtime.Parser.notifyErrorListeners(Parser.java:544)",
        "io.trino.sql.parser.SqlParser.invokeParser(SqlParser.java:180)",
        "io.trino.sql.parser.SqlParser.createStatement(SqlParser.java:110)",
        "io.trino.execution.QueryPreparer.prepareQuery(QueryPreparer.java:55)",
        "io.trino.dispatcher.DispatchManager.createQueryInternal(DispatchManager.java:230)",
        "io.trino.dispatcher.DispatchManager.lambda$createQuery$2(DispatchManager.java:185)",
        "@executor",
    ],
    "analysis": [
        "io.trino.sql.analyzer.SemanticExceptions.semanticException(SemanticExceptions.java:36)",
        "io.trino.sql.analyzer.StatementAnalyzer$Visitor.process(StatementAnalyzer.java:535)",
        "io.trino.sql.analyzer.StatementAnalyzer.analyze(StatementAnalyzer.java:499)",
        "io.trino.sql.analyzer.Analyzer.analyze(Analyzer.java:98)",
        "io.trino.execution.SqlQueryExecution.analyze(SqlQueryExecution.java:271)",
        "io.trino.execution.SqlQueryExecution.<init>(SqlQueryExecution.java:206)",
        "io.trino.execution.SqlQueryExecution$SqlQueryExecutionFactory.createQueryExecution(SqlQueryExecution.java:884)",
        "io.trino.dispatcher.LocalDispatchQueryFactory.lambda$createDispatchQuery$0(LocalDispatchQueryFactory.java:154)",
        "@executor",
    ],
    "execution": [
        "io.trino.operator.project.PageProcessor$ProjectSelectedPositions.processBatch(PageProcessor.java:351)",
        "io.trino.operator.project.PageProcessor$ProjectSelectedPositions.process(PageProcessor.java:215)",
        "io.trino.operator.WorkProcessorUtils$ProcessWorkProcessor.process(WorkProcessorUtils.java:412)",
        "io.trino.operator.Driver.processInternal(Driver.java:403)",
        "io.trino.operator.Driver.processFor(Driver.java:276)",
        "io.trino.execution.SqlTaskExecution$DriverSplitRunner.processFor(SqlTaskExecution.java:1079)",
        "@executor",
    ],
}
_THREAD_FRAMES = [
    "java.base/java.util.concurrent.ThreadPoolExecutor.runWorker(ThreadPoolExecutor.java:1144)",
    "java.base/java.util.concurrent.ThreadPoolExecutor$Worker.run(ThreadPoolExecutor.java:642)",
    "java.base/java.lang.Thread.run(Thread.java:1583)",
]


def generated_class(version, started):
    """The name of the class a server generates for its executor: version and start time in it."""
    safe = "".join(c if c.isalnum() else "_" for c in version)
    return "io.trino.$gen.Trino_%s____%s_2" % (safe, started)


class TrinoError(Exception):
    """A query failure: reported as a FAILED page with an "error" object. `at` (a token or a
    (line, column) pair) gives the place in the statement, for failures found while parsing or
    analysing; the message then starts with "line L:C: "."""

    def __init__(self, name, message, code=None, error_type=None, at=None, stage=None):
        super().__init__(message)
        dflt = ERROR_CODES.get(name, (0, "USER_ERROR"))
        self.name = name
        self.message = message
        self.code = dflt[0] if code is None else code
        self.error_type = error_type or dflt[1]
        self.location = None
        self.stage = stage or ("parse" if name == "SYNTAX_ERROR" else None)
        self.locate(at)

    def locate(self, at):
        """Places a failure not placed yet at token or (line, column) `at`; returns self."""
        pos = getattr(at, "pos", at)
        if self.location is None and pos is not None:
            self.location = pos
            self.message = "line %d:%d: %s" % (pos[0], pos[1], self.message)
            self.args = (self.message,)
            if self.stage is None:
                self.stage = "analysis"
        return self

    def failure_info(self, generated):
        stage = self.stage or "execution"
        stack = [generated + ".run(Unknown Source)" if f == "@executor" else f for f in _STACKS[stage]]
        info = {"type": "io.trino.sql.parser.ParsingException" if stage == "parse" else "io.trino.spi.TrinoException",
                "message": self.message, "suppressed": [], "stack": stack + _THREAD_FRAMES}
        if self.location:
            info["errorLocation"] = self.location_json()
        return info

    def location_json(self):
        return {"lineNumber": self.location[0], "columnNumber": self.location[1]}

    def to_json(self, failure_info=True, generated="io.trino.$gen.Trino_413____20240101_000000_2"):
        err = {"message": self.message, "errorCode": self.code, "errorName": self.name,
               "errorType": self.error_type}
        if self.location:
            err["errorLocation"] = self.location_json()
        if failure_info:
            err["failureInfo"] = self.failure_info(generated)
        return err
