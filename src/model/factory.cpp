// The factory: plain allocation of every object with its initial values.
#include "factory.h"

#include "definitions.h"
#include "objects.h"
#include "textobjects.h"
#include "thread.h"

#include <cassert>

// Hands out the one factory and makes a separate heap object on each create call, keeping no
// record of it. C++ constructs the local static once even when threads race for the first call.
// Database objects get their number and name here but have no block until the caller or addMessage
// sets one.
ObjectFactory* ObjectFactory::instance() {
    // Constructed on first use; a static object so that it lives until the program ends
    // without leaving an allocation behind.
    static ObjectFactory factory;
    return &factory;
}

TDFNote* ObjectFactory::createNote() {
    return new TDFNote;
}
TDFGlyph* ObjectFactory::createGlyph() {
    return new TDFGlyph;
}
TDFSynchronisation* ObjectFactory::createSynchronisation() {
    return new TDFSynchronisation;
}
TDFAction* ObjectFactory::createAction() {
    return new TDFAction;
}
TDFLoopStart* ObjectFactory::createLoopStart() {
    return new TDFLoopStart;
}
// With streamed traces, enterStreamed takes holds on instance, loopStart and lastObject and
// destroy drops them again, so changing one in between would unbalance the counts.
TDFLoopEnd* ObjectFactory::createLoopEnd() {
    return new TDFLoopEnd;
}
TDFInstance* ObjectFactory::createInstance() {
    return new TDFInstance;
}
TDFInstanceDelete* ObjectFactory::createInstanceDelete() {
    return new TDFInstanceDelete;
}
TDFInstanceDeleteAll* ObjectFactory::createInstanceDeleteAll() {
    return new TDFInstanceDeleteAll;
}
TDFMessageReturn* ObjectFactory::createMessageReturn() {
    return new TDFMessageReturn;
}
TDFMessageCall* ObjectFactory::createMessageCall() {
    return new TDFMessageCall;
}
TDFMessage* ObjectFactory::createMessage() {
    return new TDFMessage;
}
// setConfig must come before the identification numbers are stored, since it resets ids to zeros.
TDFDefinitionBlock* ObjectFactory::createDefinitionBlock() {
    return new TDFDefinitionBlock;
}
TDFThreadInfo* ObjectFactory::createThreadInfo() {
    return new TDFThreadInfo;
}
TDFThread* ObjectFactory::createThread() {
    return new TDFThread;
}
TDFNewTrace* ObjectFactory::createNewTrace() {
    return new TDFNewTrace;
}
TDFInstanceBinding* ObjectFactory::createInstanceBinding() {
    return new TDFInstanceBinding;
}
TDFExternalTrigger* ObjectFactory::createExternalTrigger() {
    return new TDFExternalTrigger;
}
TDFTriggerStart* ObjectFactory::createTriggerStart() {
    return new TDFTriggerStart;
}
TDFTriggerStop* ObjectFactory::createTriggerStop() {
    return new TDFTriggerStop;
}
TDFSource* ObjectFactory::createSource() {
    return new TDFSource;
}

TDFDBObject* ObjectFactory::createDBObject(DefinitionKind kind, int id, const QString& name) {
    return new TDFDBObject(kind, id, name);
}

// The number must be final before addMessage, which files the model by it: 300 goes to bucket 300
// % 51 = 45 and to index slot 300, while 70000 is found through the table alone.
TDFDBMessage* ObjectFactory::createDBMessage(int id, const QString& name) {
    return new TDFDBMessage(id, name);
}

TDFDBInstance* ObjectFactory::createDBInstance(int id, TCFInstanceType* type, const QString& name) {
    // NDEBUG removes this check, and the constructor stores type as given.
    assert(type && "a static instance always has a type");
    return new TDFDBInstance(id, type, name);
}

// Set block before settleLinks runs: without one, computeLink yields a null string, which is then
// kept.
TDFDBText* ObjectFactory::createDBText(int id, const QString& name) {
    return new TDFDBText(id, name);
}
