"""Query failures with Trino's error names, codes and types."""

# name -> (code, type), as a Trino server reports them
ERROR_CODES = {
    "GENERIC_USER_ERROR": (0, "USER_ERROR"),
    "SYNTAX_ERROR": (1, "USER_ERROR"),
    "ABANDONED_QUERY": (2, "USER_ERROR"),
    "USER_CANCELED": (3, "USER_ERROR"),
    "PERMISSION_DENIED": (4, "USER_ERROR"),
    "NOT_FOUND": (5, "USER_ERROR"),
    "FUNCTION_NOT_FOUND": (6, "USER_ERROR"),
    "INVALID_FUNCTION_ARGUMENT": (7, "USER_ERROR"),
    "DIVISION_BY_ZERO": (8, "USER_ERROR"),
    "INVALID_CAST_ARGUMENT": (9, "USER_ERROR"),
    "OPERATOR_NOT_FOUND": (10, "USER_ERROR"),
    "ALREADY_EXISTS": (12, "USER_ERROR"),
    "NOT_SUPPORTED": (13, "USER_ERROR"),
    "INVALID_SESSION_PROPERTY": (14, "USER_ERROR"),
    "CONSTRAINT_VIOLATION": (16, "USER_ERROR"),
    "NUMERIC_VALUE_OUT_OF_RANGE": (19, "USER_ERROR"),
    "UNKNOWN_TRANSACTION": (20, "USER_ERROR"),
    "NOT_IN_TRANSACTION": (21, "USER_ERROR"),
    "INVALID_PARAMETER_USAGE": (40, "USER_ERROR"),
    "CATALOG_NOT_FOUND": (44, "USER_ERROR"),
    "SCHEMA_NOT_FOUND": (45, "USER_ERROR"),
    "TABLE_NOT_FOUND": (46, "USER_ERROR"),
    "COLUMN_NOT_FOUND": (47, "USER_ERROR"),
    "TYPE_NOT_FOUND": (48, "USER_ERROR"),
    "MISSING_CATALOG_NAME": (50, "USER_ERROR"),
    "MISSING_SCHEMA_NAME": (51, "USER_ERROR"),
    "GENERIC_INTERNAL_ERROR": (65536, "INTERNAL_ERROR"),
}


class TrinoError(Exception):
    """A query failure: reported as a FAILED page with an "error" object."""

    def __init__(self, name, message, code=None, error_type=None):
        super().__init__(message)
        dflt = ERROR_CODES.get(name, (0, "USER_ERROR"))
        self.name = name
        self.message = message
        self.code = dflt[0] if code is None else code
        self.error_type = error_type or dflt[1]

    def to_json(self, failure_info=True):
        err = {"message": self.message, "errorCode": self.code, "errorName": self.name,
               "errorType": self.error_type}
        if failure_info:
            err["failureInfo"] = {
                "type": "io.trino.spi.TrinoException",
                "message": self.message,
                "suppressed": [],
                "stack": ["io.trino.testserver.Engine.execute(Engine.java:1)"],
            }
        return err
