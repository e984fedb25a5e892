// The factory: plain allocation of every object with its initial values.
#include "factory.h"

#include "definitions.h"
#include "objects.h"
#include "textobjects.h"
#include "thread.h"

#include <cassert>

TDFFactory* TDFFactory::instance() {
    // Constructed on first use; a static object so that it lives until the program ends
    // without leaving an allocation behind.
    static TDFFactory factory;
    return &factory;
}

TDFNote* TDFFactory::createNote() {
    return new TDFNote;
}
TDFGlyph* TDFFactory::createGlyph() {
    return new TDFGlyph;
}
TDFSynchronisation* TDFFactory::createSynchronisation() {
    return new TDFSynchronisation;
}
TDFAction* TDFFactory::createAction() {
    return new TDFAction;
}
TDFLoopStart* TDFFactory::createLoopStart() {
    return new TDFLoopStart;
}
TDFLoopEnd* TDFFactory::createLoopEnd() {
    return new TDFLoopEnd;
}
TDFInstance* TDFFactory::createInstance() {
    return new TDFInstance;
}
TDFInstanceDelete* TDFFactory::createInstanceDelete() {
    return new TDFInstanceDelete;
}
TDFInstanceDeleteAll* TDFFactory::createInstanceDeleteAll() {
    return new TDFInstanceDeleteAll;
}
TDFMessageReturn* TDFFactory::createMessageReturn() {
    return new TDFMessageReturn;
}
TDFMessageCall* TDFFactory::createMessageCall() {
    return new TDFMessageCall;
}
TDFMessage* TDFFactory::createMessage() {
    return new TDFMessage;
}
TDFDefinitionBlock* TDFFactory::createDefinitionBlock() {
    return new TDFDefinitionBlock;
}
TDFThreadInfo* TDFFactory::createThreadInfo() {
    return new TDFThreadInfo;
}
TDFThread* TDFFactory::createThread() {
    return new TDFThread;
}
TDFNewTrace* TDFFactory::createNewTrace() {
    return new TDFNewTrace;
}
TDFInstanceBinding* TDFFactory::createInstanceBinding() {
    return new TDFInstanceBinding;
}
TDFExternalTrigger* TDFFactory::createExternalTrigger() {
    return new TDFExternalTrigger;
}
TDFTriggerStart* TDFFactory::createTriggerStart() {
    return new TDFTriggerStart;
}
TDFTriggerStop* TDFFactory::createTriggerStop() {
    return new TDFTriggerStop;
}
TDFSource* TDFFactory::createSource() {
    return new TDFSource;
}

TDFDBObject* TDFFactory::createDBObject(int kind, int id, const QString& name) {
    return new TDFDBObject(kind, id, name);
}

TDFDBMessage* TDFFactory::createDBMessage(int id, const QString& name) {
    return new TDFDBMessage(id, name);
}

TDFDBInstance* TDFFactory::createDBInstance(int id, TCFInstanceType* type, const QString& name) {
    assert(type && "a static instance always has a type");
    return new TDFDBInstance(id, type, name);
}

TDFDBText* TDFFactory::createDBText(int id, const QString& name) {
    return new TDFDBText(id, name);
}
