#include "asynccalls.h"

#include "objects.h"

void AsyncCalls::clear() {
    for (TDFMessageCall* call : calls_) {
        if (call->message && !call->message->inTrace)
            delete call->message;
    }
    calls_.clear();
}
