// How each trace class writes itself as dynamic trace statements.
//
// All write operations sit together here, next to the writer they drive, so that the output
// format can be read in one place. The classes not listed write nothing: the base object, the
// delete-all deletion, definition blocks, thread statements and new-trace markers.
#include "tdf_db.h"
#include "tdfobject.h"
#include "tdftext.h"

// TODO(writer): every statement form below is still to be written; until then no class writes
// anything.

void TDFObject::write(TDFWriter& writer) {}

void TDFMessage::write(TDFWriter& writer) {}

void TDFMessageCall::write(TDFWriter& writer) {}

void TDFMessageReturn::write(TDFWriter& writer) {}

void TDFInstance::write(TDFWriter& writer) {}

void TDFInstanceDelete::write(TDFWriter& writer) {}

void TDFNote::write(TDFWriter& writer) {}

void TDFGlyph::write(TDFWriter& writer) {}

void TDFSynchronisation::write(TDFWriter& writer) {}

void TDFAction::write(TDFWriter& writer) {}

void TDFLoopStart::write(TDFWriter& writer) {}

void TDFLoopEnd::write(TDFWriter& writer) {}

void TDFTriggerStart::write(TDFWriter& writer) {}

void TDFTriggerStop::write(TDFWriter& writer) {}

void TDFExternalTrigger::write(TDFWriter& writer) {}
