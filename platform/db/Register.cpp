/*
 * Puts the data source, the memory dataset and the field classes into the class registry through
 * one template argument list, which a new field class has to join to be registered.
 */
#include "platform/db/Register.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/DataSource.h"
#include "platform/db/DateTimeFields.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/db/ValueFields.h"

void RegisterDataComponents() {
  RegisterClasses<TDataSource, TMemoryDataSet, TStringField, TSmallintField, TIntegerField, TWordField, TAutoIncField,
                  TBooleanField, TFloatField, TCurrencyField, TBCDField, TDateField, TTimeField, TDateTimeField,
                  TBytesField, TVarBytesField, TBlobField, TMemoField, TGraphicField>();
}
