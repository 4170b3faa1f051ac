// SehGuard.cpp: an x86 structured-exception frame built by hand. The frame is pushed on the
// thread's exception chain; its handler asks the filter, and on "handle" unwinds the frames
// above it through RtlUnwind and jumps back to the point saved when the guard was entered.
#include "Common/SehGuard.h"

namespace {

struct GuardFrame {
    EXCEPTION_REGISTRATION_RECORD registration;  // first: the chain entry points here
    WySeh::FaultFilter filter;
    void* filterContext;
    void* resume[5];  // __builtin_setjmp buffer: where a handled fault continues
};

// The head of this thread's exception chain, fs:[0].
EXCEPTION_REGISTRATION_RECORD* ChainHead() {
    EXCEPTION_REGISTRATION_RECORD* head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

void SetChainHead(EXCEPTION_REGISTRATION_RECORD* head) {
    asm volatile("movl %0, %%fs:0" : : "r"(head) : "memory");
}

}  // namespace

// RtlUnwind on x86 does not preserve ebx, esi, edi or ebp; this wrapper saves them around the
// call, as the C run-time's own global unwind does.
extern "C" void __stdcall WySehUnwindTo(void* targetFrame, EXCEPTION_RECORD* record);
asm(".text\n"
    ".globl _WySehUnwindTo@8\n"
    "_WySehUnwindTo@8:\n"
    "    pushl %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    pushl $0\n"           // ReturnValue
    "    pushl 28(%esp)\n"     // ExceptionRecord
    "    pushl $1f\n"          // TargetIp: right after the call
    "    pushl 32(%esp)\n"     // TargetFrame
    "    call _RtlUnwind@16\n"
    "1:\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret $8\n");

namespace {

EXCEPTION_DISPOSITION NTAPI GuardHandler(EXCEPTION_RECORD* record, void* establisherFrame,
                                         CONTEXT* context, void*) {
    // Being unwound by someone else's handler: nothing to clean up, the frame just goes.
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    GuardFrame* frame = static_cast<GuardFrame*>(establisherFrame);
    EXCEPTION_POINTERS pointers = {record, context};
    LONG verdict = frame->filter(&pointers, frame->filterContext);
    if (verdict == EXCEPTION_CONTINUE_EXECUTION) return ExceptionContinueExecution;
    if (verdict != EXCEPTION_EXECUTE_HANDLER) return ExceptionContinueSearch;
    WySehUnwindTo(frame, record);
    SetChainHead(frame->registration.Next);
    __builtin_longjmp(frame->resume, 1);
}

bool RunBody(void (*body)(void*), void* context) noexcept {
    try {
        body(context);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

namespace WySeh {

__attribute__((noinline)) bool CallGuarded(void (*body)(void*), void* bodyContext,
                                           FaultFilter filter, void* filterContext) {
    GuardFrame frame;
    frame.filter = filter;
    frame.filterContext = filterContext;
    frame.registration.Next = ChainHead();
    frame.registration.Handler = GuardHandler;
    if (__builtin_setjmp(frame.resume)) return false;  // the handler restored the chain
    SetChainHead(&frame.registration);
    bool finished = RunBody(body, bodyContext);
    SetChainHead(frame.registration.Next);
    return finished;
}

LONG HandleEverything(EXCEPTION_POINTERS*, void*) { return EXCEPTION_EXECUTE_HANDLER; }

}  // namespace WySeh
