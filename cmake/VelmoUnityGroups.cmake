# The unity groups of the libraries (scripts/build.sh compiles them so in the sanitizer builds; see
# velmo_unity_groups in VelmoLibrary.cmake). A group is a list of sources compiled as one translation unit:
# sources whose file-scope names (helpers of an anonymous namespace, aliases, using-declarations) meet, or
# whose own helpers could be taken for a header's function of the same name, are not in one group. A source
# in no group is compiled alone, as a new source is until it is put in a group.
velmo_unity_group(velmo_tools src/Tools/Abort.cpp src/Tools/Buf.cpp src/Tools/Memory.cpp src/Tools/Stack.cpp
  src/Tools/System.cpp src/Tools/Trace.cpp src/Tools/sock.cpp)
velmo_unity_group(velmo_support src/Support/BinaryHex.cpp src/Support/ConnectionSettingParser.cpp
  src/Support/CurrentExceptionMessage.cpp src/Support/DecimalText.cpp src/Support/Exceptions/ErrorException.cpp
  src/Support/Exceptions/ExceptionTrace.cpp src/Support/Exceptions/LocalizableDiagnostic.cpp
  src/Support/Exceptions/LocalizableDiagnosticBuilder.cpp)
velmo_unity_group(velmo_support src/Support/Exceptions/LocalizableString.cpp
  src/Support/Exceptions/LocalizableStringVecBuilder.cpp src/Support/Exceptions/NumberCast.cpp
  src/Support/Exceptions/SQLState.cpp src/Support/Exceptions/SupportError.cpp
  src/Support/Exceptions/SupportException.cpp src/Support/LibraryStatic.cpp src/Support/Logging.cpp)
velmo_unity_group(velmo_support src/Support/Murmur3Hash.cpp src/Support/NarrowStringUtils.cpp
  src/Support/NumberConverter.cpp src/Support/PlatformAbstraction/AbstractWideStreamConverter.cpp
  src/Support/PlatformAbstraction/BrowserOpener.cpp src/Support/PlatformAbstraction/CriticalSection.cpp
  src/Support/PlatformAbstraction/EncodingInfo.cpp src/Support/PlatformAbstraction/EventTracing.cpp)
velmo_unity_group(velmo_support src/Support/PlatformAbstraction/Files/FileSystemUtils.cpp
  src/Support/PlatformAbstraction/Files/FileUtils.cpp src/Support/PlatformAbstraction/Files/IFile.cpp
  src/Support/PlatformAbstraction/Files/SwapFile.cpp src/Support/PlatformAbstraction/Files/TextFile.cpp
  src/Support/PlatformAbstraction/ICU/ICUErrors.cpp src/Support/PlatformAbstraction/ICU/ICUUtils.cpp
  src/Support/PlatformAbstraction/IWStringConverter.cpp)
velmo_unity_group(velmo_support src/Support/PlatformAbstraction/InstallerLock.cpp
  src/Support/PlatformAbstraction/OpenSslWrapper.cpp src/Support/PlatformAbstraction/Platform.cpp
  src/Support/PlatformAbstraction/ProcessFacts.cpp src/Support/PlatformAbstraction/Registry/RegistryKey.cpp
  src/Support/PlatformAbstraction/Registry/RegistryValue.cpp src/Support/PlatformAbstraction/RightTrimmer.cpp
  src/Support/PlatformAbstraction/Settings/IniFileConfigurationReader.cpp)
velmo_unity_group(velmo_support src/Support/PlatformAbstraction/Settings/KeyComparator.cpp
  src/Support/PlatformAbstraction/Settings/RegistryConfigurationReader.cpp
  src/Support/PlatformAbstraction/Settings/VelmoOptimizedEncoderListener.cpp
  src/Support/PlatformAbstraction/Settings/VelmoSettingReader.cpp src/Support/PlatformAbstraction/SharedLibrary.cpp
  src/Support/PlatformAbstraction/Threading/ConditionVariable.cpp
  src/Support/PlatformAbstraction/Threading/Semaphore.cpp src/Support/PlatformAbstraction/Threading/Thread.cpp)
velmo_unity_group(velmo_support src/Support/PlatformAbstraction/Threading/ThreadShards.cpp
  src/Support/PlatformAbstraction/VeconvStreamConverter.cpp
  src/Support/PlatformAbstraction/WStringConverterRegistry.cpp src/Support/PlatformAbstraction/WideStreamBlitter.cpp
  src/Support/PlatformAbstraction/WideStreamConverter.cpp
  src/Support/PlatformAbstraction/WideStreamConverterFactory.cpp
  src/Support/PlatformAbstraction/WideStringConverter.cpp src/Support/PlatformAbstraction/velmo_wstring.cpp)
velmo_unity_group(velmo_support src/Support/Security/SSPIWrapper.cpp src/Support/Security/VelmoCredentialFactory.cpp
  src/Support/Security/VelmoLocalCredentials.cpp src/Support/Security/VelmoSecurity.cpp
  src/Support/Step/StepUtilities.cpp src/Support/ThreadSafeSharedObject.cpp src/Support/TrackedMallocWrapper.cpp
  src/Support/UnsafeSharedObject.cpp)
velmo_unity_group(velmo_support src/Support/Variant.cpp src/Support/VelmoPrintf.cpp)
velmo_unity_group(velmo_tdw src/Support/TypedDataWrapper/AttributeData.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/CToSqlBinaryKernels.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/CToSqlDateTimeGuidKernels.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctorInputs.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/CToSqlIntervalKernels.cpp
  src/Support/IntervalParser/IntervalLexer.cpp src/Support/IntervalParser/IntervalParser.cpp
  src/Support/IntervalParser/IntervalParserContext.cpp)
velmo_unity_group(velmo_tdw src/Support/TypedDataWrapper/ConversionFunctors/CToSqlNumberKernels.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/CToSqlTextKernels.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/ConversionResultListener.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/ExactNumericTextKernels.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/GuidFunctors.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/IntervalKernels.cpp)
velmo_unity_group(velmo_tdw src/Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/LazyIntervalParser.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/NumberTextKernels.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/NumericValueKernels.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctorInputs.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/TextToDateTimeKernels.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/TextToNumberKernels.cpp
  src/Support/TypedDataWrapper/ConversionFunctors/TextToValueKernel.cpp)
velmo_unity_group(velmo_tdw src/Support/TypedDataWrapper/ConversionFunctors/IntervalTextKernels.cpp
  src/Support/TypedDataWrapper/Conversions/BulkConversionListener.cpp
  src/Support/TypedDataWrapper/Conversions/ConversionResult.cpp
  src/Support/TypedDataWrapper/Conversions/ConversionUtilities.cpp
  src/Support/TypedDataWrapper/Conversions/DefaultConverterTableFillers.cpp
  src/Support/TypedDataWrapper/Conversions/FillSqlToSqlConverterTable.cpp
  src/Support/TypedDataWrapper/ISortKeyGetter.cpp src/Support/TypedDataWrapper/LargeInteger.cpp)
velmo_unity_group(velmo_tdw src/Support/TypedDataWrapper/SqlCData.cpp src/Support/TypedDataWrapper/SqlCDataPool.cpp
  src/Support/TypedDataWrapper/SqlCTypeMetadata.cpp src/Support/TypedDataWrapper/SqlCTypeMetadataFactory.cpp
  src/Support/TypedDataWrapper/SqlConverterFactory.cpp src/Support/TypedDataWrapper/SqlData.cpp
  src/Support/TypedDataWrapper/SqlToCBulkConverter.cpp src/Support/TypedDataWrapper/SqlTypeMetadataFactory.cpp)
velmo_unity_group(velmo_tdw src/Support/TypedDataWrapper/SqlVarLengthAttachedType.cpp
  src/Support/TypedDataWrapper/SqlVarLengthOwnedType.cpp src/Support/TypedDataWrapper/TDWDateTime.cpp
  src/Support/TypedDataWrapper/TDWExactNumericType.cpp src/Support/TypedDataWrapper/TypeConversionInfo.cpp
  src/Support/TypedDataWrapper/TypeMetadata.cpp src/Support/TypedDataWrapper/TypedDataWrapperFactory.cpp)
velmo_unity_group(velmo_tdw src/Support/TypedDataWrapper/TDWGuid.cpp)
velmo_unity_group(velmo_tdw src/Support/TypedDataWrapper/TDWIntervals.cpp)
velmo_unity_group(velmo_converters src/Support/TypedDataWrapper/Converters/ApproximateCToSqlConverters.cpp
  src/Support/TypedDataWrapper/Converters/ApproximateSqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/ApproximateSqlToCConverters.cpp
  src/Support/TypedDataWrapper/Converters/BitAndBinaryCToSqlConverters.cpp
  src/Support/TypedDataWrapper/Converters/BitAndBinarySqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/BitAndBinarySqlToCConverters.cpp
  src/Support/TypedDataWrapper/Converters/CToSqlConverterTable.cpp
  src/Support/TypedDataWrapper/Converters/CharacterCToSqlConverters.cpp)
velmo_unity_group(velmo_converters src/Support/TypedDataWrapper/Converters/ConverterLibrary.cpp
  src/Support/TypedDataWrapper/Converters/DateTimeCToSqlConverters.cpp
  src/Support/TypedDataWrapper/Converters/DateTimeSqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/DateTimeSqlToCConverters.cpp
  src/Support/TypedDataWrapper/Converters/DoubleSqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/ExactNumericSqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/ExactNumericSqlToCConverters.cpp
  src/Support/TypedDataWrapper/Converters/GuidCToSqlConverters.cpp)
velmo_unity_group(velmo_converters src/Support/TypedDataWrapper/Converters/GuidSqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/GuidSqlToCConverters.cpp
  src/Support/TypedDataWrapper/Converters/IntegerCToSqlConverters.cpp
  src/Support/TypedDataWrapper/Converters/IntegerSqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/IntegerSqlToCConverters.cpp
  src/Support/TypedDataWrapper/Converters/IntervalCToSqlConverters.cpp
  src/Support/TypedDataWrapper/Converters/KelCToSqlConverter.cpp
  src/Support/TypedDataWrapper/Converters/KelSqlToCConverter.cpp)
velmo_unity_group(velmo_converters src/Support/TypedDataWrapper/Converters/MultiFieldIntervalSqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/NarrowCharacterSqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/NarrowCharacterSqlToCConverters.cpp
  src/Support/TypedDataWrapper/Converters/NumericCToSqlConverters.cpp
  src/Support/TypedDataWrapper/Converters/SmallIntegerSqlToCBulkConverters.cpp
  src/Support/TypedDataWrapper/Converters/SmallIntegerSqlToCConverters.cpp
  src/Support/TypedDataWrapper/Converters/SqlToCBulkConverterTable.cpp
  src/Support/TypedDataWrapper/Converters/WideCharacterSqlToCBulkConverters.cpp)
velmo_unity_group(velmo_converters src/Support/TypedDataWrapper/Converters/MultiFieldIntervalSqlToCConverters.cpp
  src/Support/TypedDataWrapper/Converters/SqlToCConverterTable.cpp
  src/Support/TypedDataWrapper/Converters/WideCharacterSqlToCConverters.cpp)
velmo_unity_group(velmo_converters src/Support/TypedDataWrapper/Converters/SingleFieldIntervalSqlToCBulkConverters.cpp)
velmo_unity_group(velmo_converters src/Support/TypedDataWrapper/Converters/SingleFieldIntervalSqlToCConverters.cpp)
velmo_unity_group(velmo_dsi src/DSI/BatchResult.cpp src/DSI/Client/CellOutcome.cpp
  src/DSI/Client/DSIBinaryCollationFactory.cpp src/DSI/Client/DSIBinaryCollator.cpp src/DSI/Client/DSIBinaryHasher.cpp
  src/DSI/Client/DSIBinaryLikeHelper.cpp src/DSI/Client/DSIBinarySortKeyGetter.cpp
  src/DSI/Client/DSICatalogSettings.cpp)
velmo_unity_group(velmo_dsi src/DSI/Client/DSIColumn.cpp src/DSI/Client/DSIColumnMetadata.cpp
  src/DSI/Client/DSIDataEngine.cpp src/DSI/Client/DSIDefaultMetadataFilterFactory.cpp
  src/DSI/Client/DSIMetadataColumns.cpp src/DSI/Client/DSIMetadataFilter.cpp
  src/DSI/Client/DSIMetadataFilterFactory.cpp src/DSI/Client/DSIMetadataRestrictionGenerator.cpp)
velmo_unity_group(velmo_dsi src/DSI/Client/DSIMetadataSource.cpp src/DSI/Client/DSIOutputMetadataColumn.cpp
  src/DSI/Client/DSIOutputMetadataColumnFactory.cpp src/DSI/Client/DSIResultSetColumns.cpp
  src/DSI/Client/DSIResults.cpp src/DSI/Client/DSIRowCountResult.cpp src/DSI/Client/DSISimpleResultSet.cpp
  src/DSI/Client/DSISqlToCBulkConverterFactory.cpp)
velmo_unity_group(velmo_dsi src/DSI/Client/FilteredMetadataResult.cpp src/DSI/Client/IDMetadataFilter.cpp
  src/DSI/Client/IResult.cpp src/DSI/Client/IntegerSetMetadataFilter.cpp
  src/DSI/Client/IsNullOrEmptyMetadataFilter.cpp src/DSI/Client/OAMetadataFilter.cpp
  src/DSI/Client/OLEDB/ColumnsMetadataAdapter.cpp src/DSI/Client/OLEDB/SchemaResultAdapter.cpp)
velmo_unity_group(velmo_dsi src/DSI/Client/PVMetadataFilter.cpp src/DSI/Client/SmallIntMetadataFilter.cpp
  src/DSI/Client/SqlToCBulkConverterWrapper.cpp src/DSI/Client/StringMetadataFilter.cpp
  src/DSI/Client/VLMetadataFilter.cpp src/DSI/DSICallbackExceptions.cpp src/DSI/DSIConnProperties.cpp
  src/DSI/DSIConnection.cpp)
velmo_unity_group(velmo_dsi src/DSI/DSIConnectionSetting.cpp src/DSI/DSIDriverSingleton.cpp src/DSI/DSIEnvironment.cpp
  src/DSI/DSIException.cpp src/DSI/DSIFileLogger.cpp src/DSI/DSILogger.cpp src/DSI/DSIMessageCache.cpp
  src/DSI/DSIMessageManager.cpp)
velmo_unity_group(velmo_dsi src/DSI/DSIMessageSource.cpp src/DSI/DSIPropertyMap.cpp src/DSI/DSIPropertyUtilities.cpp
  src/DSI/DSIStatement.cpp src/DSI/DSITypeDescriptorSource.cpp src/DSI/ETWLogger.cpp src/DSI/IDSIObject.cpp
  src/DSI/IDriver.cpp)
velmo_unity_group(velmo_dsi src/DSI/IStatement.cpp src/DSI/InterceptingWarningListener.cpp src/DSI/MemoryFileBlock.cpp
  src/DSI/MemoryManager.cpp src/DSI/ODBCSemantics.cpp src/DSI/SharedSingletonFactory.cpp src/DSI/TypeDescriptor.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Attributes/Attributes.cpp src/ODBC/Attributes/ConnectionAttributes.cpp
  src/ODBC/Attributes/EnvironmentAttributes.cpp src/ODBC/CInterface/AnsiText.cpp
  src/ODBC/CInterface/CInterfaceCatalog.cpp src/ODBC/CInterface/CInterfaceConnection.cpp
  src/ODBC/CInterface/CInterfaceDescriptor.cpp src/ODBC/CInterface/CInterfaceStatement.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Attributes/StatementAttributes.cpp src/ODBC/CInterface/CatalogTasks.cpp
  src/ODBC/CInterface/ConnectionTasks.cpp src/ODBC/CInterface/EventHandlerHelper.cpp
  src/ODBC/CInterface/FPExceptionDisabler.cpp src/ODBC/CInterface/StatementTasks.cpp src/ODBC/CInterface/TaskText.cpp
  src/ODBC/CInterface/VelmoWStringHelper.cpp)
velmo_unity_group(velmo_odbc src/ODBC/CInterface/CInterfaceDiagnostics.cpp
  src/ODBC/CatalogFunctions/CatalogFunctionInfo.cpp src/ODBC/Connection/ConnectionStateManager.cpp
  src/ODBC/Connection/ConnectionTransactionManager.cpp src/ODBC/Connection/ODBCFunctionsHelper.cpp
  src/ODBC/Connection/TransactionGate.cpp src/ODBC/ConnectionSettings/ODBCIniCache.cpp
  src/ODBC/DataProcessing/CellConverters.cpp)
velmo_unity_group(velmo_odbc src/ODBC/CInterface/CInterfaceHandles.cpp src/ODBC/DataProcessing/OutputDataAdaptors.cpp
  src/ODBC/DataProcessing/ParamSizeCheck.cpp src/ODBC/DataProcessing/ParamValueConverter.cpp
  src/ODBC/DataProcessing/PushedParamConverter.cpp src/ODBC/Descriptor/AppDescriptor.cpp
  src/ODBC/Descriptor/AppDescriptorRecord.cpp src/ODBC/Descriptor/DescriptorHeader.cpp)
velmo_unity_group(velmo_odbc src/ODBC/CInterface/CInterfaceReporting.cpp src/ODBC/Descriptor/DescriptorHelper.cpp
  src/ODBC/Descriptor/DescriptorRecord.cpp src/ODBC/Descriptor/ImplParamDescriptor.cpp
  src/ODBC/Descriptor/ParamSources.cpp src/ODBC/Driver/AsyncConfig.cpp src/ODBC/Driver/DriverState.cpp
  src/ODBC/Driver/ODBCNameTables.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Connection/Connection.cpp src/ODBC/Descriptor/ImplRowDescriptor.cpp
  src/ODBC/Driver/ObjectWithHandle.cpp src/ODBC/Driver/SupportedFunctions.cpp src/ODBC/ODBCDiagnostics/DiagManager.cpp
  src/ODBC/ODBCDiagnostics/ODBC2SQLStateMap.cpp src/ODBC/ODBCDiagnostics/ODBCExceptions.cpp
  src/ODBC/QueryManager/IExecutorStatement.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Connection/ConnectionState.cpp src/ODBC/QueryManager/ParameterSets.cpp
  src/ODBC/QueryManager/PreConvertedPushedParameterData.cpp src/ODBC/QueryManager/QueryManager.cpp
  src/ODBC/Statement/StatementStateAllocated.cpp src/ODBC/Statement/StatementStateCursor.cpp
  src/ODBC/Statement/StatementStateExecuted.cpp src/ODBC/Statement/StatementStatePrepared.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Cursor/Cursor.cpp src/ODBC/Task/ODBCTask.cpp src/ODBC/Task/ODBCTaskContainer.cpp
  src/ODBC/Task/ODBCTaskRun.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Cursor/ForwardOnlyCursor.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Descriptor/Descriptor.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Descriptor/ImplParamDescriptorRecord.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Driver/Driver.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Environment/Environment.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Environment/EnvironmentState.cpp)
velmo_unity_group(velmo_odbc src/ODBC/ODBCDiagnostics/OperationFrame.cpp)
velmo_unity_group(velmo_odbc src/ODBC/QueryManager/ExecutionResults.cpp)
velmo_unity_group(velmo_odbc src/ODBC/QueryManager/ParameterSetIterators.cpp)
velmo_unity_group(velmo_odbc src/ODBC/QueryManager/QueryExecutor.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Statement/StatementState.cpp)
velmo_unity_group(velmo_odbc src/ODBC/Statement/StatementStateNeedData.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/Core/DSCommonConnection.cpp
  src/DriverSupport/Core/DSEncryptionUtils.cpp src/DriverSupport/Core/DSErrors.cpp
  src/DriverSupport/Core/DSOpenSSLUtils.cpp src/DriverSupport/Core/DSSSLSettings.cpp
  src/DriverSupport/Core/DSSecretSettings.cpp src/DriverSupport/GeneralUtils/DSConversionUtils.cpp
  src/DriverSupport/Product/DSIdentityFile.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/Core/DSConnectionUtilsRecords.cpp
  src/DriverSupport/GeneralUtils/DSEncryptedStringCache.cpp src/DriverSupport/Proxy/Proxy.cpp
  src/DriverSupport/Resources/ConfigDSNAttributes.cpp src/DriverSupport/Resources/Dialogs/DSDialogHelpers.cpp
  src/DriverSupport/Resources/Dialogs/DSDialogHost.cpp src/DriverSupport/Resources/Dialogs/DSSetupException.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/GeneralUtils/DSStringCache.cpp
  src/DriverSupport/Product/DSProductHelper.cpp src/DriverSupport/Resources/Dialogs/DSSetupStrings.cpp
  src/DriverSupport/ThirdParty/DSCURLSSLUtils.cpp src/DriverSupport/ThirdParty/DSSSLHelperMethods.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/GeneralUtils/DSStringFileCache.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/GeneralUtils/DSStringMemoryCache.cpp
  src/DriverSupport/Resources/Dialogs/DSDSNConfiguration.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/Resources/Dialogs/DSEncryptedConfiguration.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/Resources/Dialogs/DSLoggingDialog.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/Resources/Dialogs/DSSSLConfiguration.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/Resources/Dialogs/DSTestResultDialog.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/ThirdParty/DSCURLUtils.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/ThirdParty/DSSSLTrustStore.cpp)
velmo_unity_group(velmo_driversupport src/DriverSupport/ThirdParty/DSSSLUtils.cpp)
velmo_unity_group(velmo_kerberos src/KerberosSupport/GSSAPI/KSAuthenticatedCredentials.cpp
  src/KerberosSupport/GSSAPI/KSGSSAPIWrapper.cpp src/KerberosSupport/GSSAPI/KSSecurity.cpp
  src/KerberosSupport/KSKrb5API.cpp)
velmo_unity_group(velmo_kerberos src/KerberosSupport/GSSAPI/KSCredentialFactory.cpp)
velmo_unity_group(velmo_kerberos src/KerberosSupport/GSSAPI/KSLocalCredentials.cpp)
velmo_unity_group(velmo_kerberos src/KerberosSupport/GSSAPI/KSSecurityContext.cpp)
velmo_unity_group(velmo_kerberos src/KerberosSupport/KSLibraryLoader.cpp)
velmo_unity_group(velmo_kerberos src/KerberosSupport/KSUtilities.cpp)
velmo_unity_group(velmo_trino src/API/PRCancelFlag.cpp src/API/PRDeadline.cpp src/API/PRDeleteSender.cpp
  src/API/PRJsonValue.cpp src/API/PRPage.cpp src/Core/PRConnectionSettings.cpp src/Core/PRConstants.cpp
  src/Core/PRErrors.cpp)
velmo_unity_group(velmo_trino src/API/RESTAction.cpp src/Core/PRSession.cpp src/Core/PRTransaction.cpp
  src/DataEngine/FetchWorker.cpp src/DataEngine/PRParameterLiterals.cpp src/DataEngine/PRValueReader.cpp)
velmo_unity_group(velmo_trino src/API/RESTActionSignIn.cpp src/DataEngine/PRNativeSql.cpp)
velmo_unity_group(velmo_trino src/API/ZeduzoDOV.cpp)
velmo_unity_group(velmo_trino src/Core/PRCacheAccessToken.cpp)
velmo_unity_group(velmo_trino src/Core/PRConnection.cpp)
velmo_unity_group(velmo_trino src/Core/PRConnectionPrompt.cpp)
velmo_unity_group(velmo_trino src/Core/PRDriver.cpp)
velmo_unity_group(velmo_trino src/Core/PREnvironment.cpp)
velmo_unity_group(velmo_trino src/Core/PRServerCapabilities.cpp)
velmo_unity_group(velmo_trino src/Core/PRUtils.cpp)
velmo_unity_group(velmo_trino src/Core/PRUtilsServerAnswers.cpp)
velmo_unity_group(velmo_trino src/DataEngine/Metadata/PRColumnsMetadataSource.cpp)
velmo_unity_group(velmo_trino src/DataEngine/Metadata/PRTablesMetadataSource.cpp)
velmo_unity_group(velmo_trino src/DataEngine/PRResultSet.cpp)
velmo_unity_group(velmo_trino src/DataEngine/PRStatement.cpp)
velmo_unity_group(velmo_setup src/Setup/PRAdvancedOptionsDialog.cpp src/Setup/PRSetupConnection.cpp
  src/Setup/PRSetupDriverValues.cpp src/Setup/PRSetupHooks.cpp)
velmo_unity_group(velmo_setup src/Setup/PRDSNConfiguration.cpp)
velmo_unity_group(velmo_setup src/Setup/PRKinitOptionsDialog.cpp)
velmo_unity_group(velmo_setup src/Setup/PRProxyConfiguration.cpp)
velmo_unity_group(velmo_setup src/Setup/PRSSLDialog.cpp)
velmo_unity_group(velmo_setup src/Setup/PRUidAccessTokenConfiguration.cpp)
velmo_unity_group(velmo_testdsidriver tests/TestDSIDriver/TestCToSqlConverters.cpp
  tests/TestDSIDriver/TestCommonConnection.cpp tests/TestDSIDriver/TestConnectionKeys.cpp
  tests/TestDSIDriver/TestCredentials.cpp tests/TestDSIDriver/TestCustomDescriptorFields.cpp
  tests/TestDSIDriver/TestDSIDriverControl.cpp tests/TestDSIDriver/TestDriver.cpp
  tests/TestDSIDriver/TestEventHandler.cpp)
velmo_unity_group(velmo_testdsidriver tests/TestDSIDriver/TestExecuteLatch.cpp tests/TestDSIDriver/TestLatch.cpp
  tests/TestDSIDriver/TestQueryExecutor.cpp tests/TestDSIDriver/TestSemantics.cpp
  tests/TestDSIDriver/TestStatement.cpp)
