#pragma once
// A value in the engine's storage form put into a field of a Paradox record, through pxlib's
// PX_put_data_* functions. The checks come first, so a value a field cannot hold changes nothing:
// 3163 for a text or bytes longer than the field, 3421 for a value of the wrong kind or out of the
// field's range (Paradox keeps the lowest Short and Long as Null), 3027 for a field whose values
// live in the .mb file or in a BCD (pxlib 0.6.8 cannot write into an existing .mb, and this
// engine writes no BCD).

extern "C" {
#include <paradox.h>  // pxlib's header declares its functions without C linkage
}

#include <span>

#include "dao/isam/dbase/CodePage.h"
#include "dao/store/ForeignTable.h"

namespace dao::isam::paradox {

// Puts `value` into `data` (the field's bytes in a record). `fieldName` is the field's DAO name,
// shown in errors; `doc` is the pxlib document whose functions do the encoding.
void PutFieldValue(pxdoc_t* doc, const pxfield_t& field, const std::string& fieldName, const store::ForeignValue& value,
                   const dbase::CodePage& codePage, std::span<char> data);

// Whether pxlib can write a value of this type into a record (memos, BLOBs, pictures, OLE and
// BCD cannot be written).
bool CanPutType(char paradoxType);

}  // namespace dao::isam::paradox
