// The exported API: every function binds the interpreter, writes the entry
// piece of its trace line, calls the interpreter's procedure of the same name
// with its arguments unchanged (or answers with its family's code when the
// interpreter lacks it), writes the result piece and returns the result.
//
// Nothing here allocates: trace text is formatted straight onto the trace
// stream, so no failure can surface in a caller that cannot handle it.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "binding.h"
#include "ferrund.h"
#include "trace.h"

namespace ferrund {
namespace {

// The codes returned when the bound interpreter lacks a function, by family.
constexpr APIRET kRegistrationMissing = 30;  // start, exits, subcommands, functions, memory release
// PoolCode in common/variables.h takes this answer in place of a block's shvret, which no
// interpreter has filled in when the call was not forwarded.
constexpr APIRET kVariablePoolMissing = RXSHV_NOAVL;
// Must differ from RXQUEUE_OK: the queue functions below read the caller's output fields for the
// trace on that code, and nothing has been stored in them when the call was not forwarded.
constexpr ULONG kQueueMissing = RXQUEUE_NOTREG;
// Must differ from RXMACRO_OK for the same reason: RexxQueryMacro reads the stored position on
// that code.
constexpr APIRET kMacroMissing = RXMACRO_NOT_FOUND;
constexpr APIRET kControlMissing = 1;  // halt, trace, termination status, callback

// Printable forms of arguments. A text argument that is none shows as "NULL";
// an RXSTRING is shown by its length, never read past it, and shows as empty
// when it has no text. Locations are shown in hexadecimal with a 0x prefix,
// or as 0 when there is none; results in decimal are signed, as the API's
// negative codes (RexxStart's -3, say) are meant to read.
const char* Text(const char* text) noexcept { return text != nullptr ? text : "NULL"; }

// The length is passed as the int precision of "%.*s", where a negative number means no precision
// and the text would be read up to a NUL it may not have. The limit prevents that: a strlength of
// 3000000000 gives 2147483647, where a bare cast to int would give -1294967296.
int TextLength(const RXSTRING* string) noexcept {
  if (string == nullptr || string->strptr == nullptr) return 0;
  return static_cast<int>(std::min<ULONG>(string->strlength, INT_MAX));
}

// Goes with TextLength in one "%.*s". Both must test the same two null cases, so that the length 0
// of one meets the empty text of the other.
const char* TextOf(const RXSTRING* string) noexcept {
  return string != nullptr && string->strptr != nullptr ? string->strptr : "";
}

// Takes pointers to functions as well as to data, since T is deduced as either; the handlers
// passed to the registration functions rely on this. The result is an unsigned long to match
// "%#lx".
template <typename T>
unsigned long Location(T* location) noexcept {
  return reinterpret_cast<unsigned long>(location);
}

// Locations that the trace formats print as decimal numbers.
template <typename T>
long LocationNumber(T* location) noexcept {
  return static_cast<long>(reinterpret_cast<std::intptr_t>(location));
}

// Turns a wrapped negative code back into its signed reading: with a 64-bit ULONG, -3 arrives as
// 18446744073709551613 and prints as -3.
long Signed(ULONG value) noexcept { return static_cast<long>(value); }

// One call of an exported function: binds the interpreter on construction and
// writes the pieces of the call's trace line.
class Call {
 public:
  // Binding comes before anything else in a call because the first binding also reads the trace
  // settings, which Entry then tests. It may end the process when the interpreter named by
  // FERRUND_INTERPRETER cannot be used. The kind is kept, so the procedure called and the module
  // named in the trace agree for the whole call, even if another thread binds an interpreter
  // meanwhile.
  explicit Call(Api id) noexcept : id_(id), kind_(BindInterpreter()) {}

  // The qualified name is needed: within the class, a plain Tracing() would find this member and
  // call itself.
  bool Tracing() const noexcept { return ferrund::Tracing(); }

  // Writes "<module> <function>():" followed by the formatted text.
  void Entry(const char* format, ...) noexcept __attribute__((format(printf, 2, 3))) {
    if (!Tracing()) return;
    std::va_list values;
    va_start(values, format);
    TraceEntry(InterpreterName(kind_), ApiName(id_), format, values);
    va_end(values);
    // Read after the entry piece has been written, so that the count includes this call's own
    // entry and Result sees a difference only when further entries followed. Functions that finish
    // with Result must therefore call Entry first.
    entries_ = TraceEntries();
  }

  // Writes a further piece of the call's entry, "<module> <function>():" and
  // the formatted text, on the line of the entry piece.
  void More(const char* format, ...) const noexcept __attribute__((format(printf, 2, 3))) {
    if (!Tracing()) return;
    std::va_list values;
    va_start(values, format);
    // The false says that no line of its own is wanted, where Result passes its comparison of the
    // entry counts; the last argument marks the piece as a continuation of the entry.
    TraceResult(InterpreterName(kind_), ApiName(id_), false, format, values, true);
    va_end(values);
  }

  // Writes the call's result piece: on its entry piece's line, or, when calls
  // were made inside this one, on a line of its own that names the call.
  void Result(const char* format, ...) const noexcept __attribute__((format(printf, 2, 3))) {
    if (!Tracing()) return;
    std::va_list values;
    va_start(values, format);
    // If the count stood at 5 after this call's entry and a program run by RexxStart then called
    // RexxVariablePool on the same thread, it is now 6, and the result goes on a line of its own
    // that names the call. An equal count keeps it on the entry's line.
    TraceResult(InterpreterName(kind_), ApiName(id_), TraceEntries() != entries_, format, values);
    va_end(values);
  }

  // The interpreter's procedure for this function, which has the type
  // `Function`; nullptr when the interpreter lacks it.
  template <typename Function>
  Function* Procedure() const noexcept {
    // The table holds plain void pointers, so nothing checks that Function fits id_. Each caller
    // must give the type of the very function whose Api value it passed to the constructor; a
    // mismatch compiles and calls the procedure with the wrong signature.
    return reinterpret_cast<Function*>(FindProcedure(kind_, id_));
  }

  // Calls the interpreter's procedure for this function with `args`, or
  // returns `missing` when it has none.
  template <typename Function, typename... Args>
  auto Forward(std::invoke_result_t<Function*, Args...> missing, Args... args) noexcept {
    // The type of `missing` follows from the result type of Function, so one template serves
    // APIRET, ULONG and PVOID functions alike. The arguments are copies of what the caller passed,
    // pointers included, so the interpreter works on the caller's own buffers. Being noexcept,
    // Forward ends the process if an exception leaves the procedure.
    Function* procedure = Procedure<Function>();
    // Recorded apart from the status, because an interpreter may itself return the same number as
    // `missing`; TraceReturn needs to tell the two cases apart.
    called_ = procedure != nullptr;
    return called_ ? procedure(args...) : missing;
  }

  // Whether Forward reached the interpreter.
  bool Called() const noexcept { return called_; }

 private:
  // BindInterpreter supplies kind_ during construction and neither field changes later. A Call
  // lives on the stack of one exported function and is not shared between threads.
  Api id_;
  int kind_;
  // Set by Forward alone. It stays false in RexxWaitForTermination, which fetches the procedure
  // itself.
  bool called_ = false;
  unsigned long entries_ = 0;  // the thread's entry pieces once this call's was written
};

// The result piece of RexxStart and RexxCallBack. When the interpreter was not
// called it stored nothing, so the caller's return code and result are not read.
void TraceReturn(const Call& call, const SHORT* returnCode, const RXSTRING* result, APIRET status) noexcept {
  if (!call.Tracing()) return;
  if (!call.Called()) {
    returnCode = nullptr;
    result = nullptr;
  }
  // Has to run after Forward, since the return code and result string are read as the interpreter
  // left them. A caller may pass null for either one; the trace then shows 0 or an empty string.
  call.Result("<=> ReturnCode %d ResultString \"%.*s\" Result: %ld\n", returnCode != nullptr ? *returnCode : 0,
              TextLength(result), TextOf(result), Signed(status));
}

// For functions whose trace shows nothing but the status. Those with output fields to show write
// their result pieces themselves.
void TraceStatus(const Call& call, APIRET status) noexcept { call.Result("<=> Result: %ld\n", Signed(status)); }

// The variable pool's trace lines, by request code: what each line shows of
// its block before the call ("in") and after it ("out").
enum class Shows { kNothing, kName, kNameAndValue, kFlags, kFlagsAndValue };

// Each format must fit the Shows value beside it, since that value alone decides which arguments
// TracePoolBlock passes. The compiler cannot check the pair: kName, for example, supplies an int,
// a text and an unsigned long, for "%.*s" followed by "%lu".
struct PoolRequestTrace {
  const char* in;
  Shows inShows;
  const char* out;
  Shows outShows;
};

// The position of a row is its request code, from RXSHV_SET at 0 to RXSHV_EXIT at 8, so the rows
// must stay in the order of the codes and a code without a line still needs its row.
constexpr std::array<PoolRequestTrace, 9> kPoolRequestTraces = {{
    {"in    RXSHV_SET: shvname: \"%.*s\" shvnamelen: %lu shvvalue: \"%.*s\" shvvaluelen: %lu\n", Shows::kNameAndValue,
     "out   RXSHV_SET: shvret: %x\n", Shows::kFlags},
    {"in  RXSHV_FETCH: shvname: \"%.*s\" shvnamelen: %lu\n", Shows::kName,
     "out RXSHV_FETCH: shvret: %x shvvalue: \"%.*s\" shvvaluelen: %lu\n", Shows::kFlagsAndValue},
    {"in  RXSHV_DROPV: shvname: \"%.*s\" shvnamelen: %lu\n", Shows::kName, "out RXSHV_DROPV: shvret: %x\n",
     Shows::kFlags},
    {"in  RXSHV_SYSET: shvname: \"%.*s\" shvnamelen: %lu shvvalue: \"%.*s\" shvvaluelen: %lu\n", Shows::kNameAndValue,
     "out RXSHV_SYSET: shvret: %x\n", Shows::kFlags},
    {nullptr, Shows::kNothing, nullptr, Shows::kNothing},  // RXSHV_SYFET
    {"in  RXSHV_SYDRO: shvname: \"%.*s\" shvnamelen: %lu\n", Shows::kName, "out RXSHV_SYDRO: shvret: %x\n",
     Shows::kFlags},
    {"in  RXSHV_NEXTV: shvname: \"%.*s\" shvnamelen: %lu\n", Shows::kName, "out RXSHV_NEXTV: shvret: %x\n",
     Shows::kFlags},
    {"in   RXSHV_PRIV\n", Shows::kNothing, "out  RXSHV_PRIV: shvret: %x\n", Shows::kFlags},
    {"in   RXSHV_EXIT\n", Shows::kNothing, "out  RXSHV_EXIT: shvret: %x\n", Shows::kFlags},
}};
// Ties the declared size, 9, to the highest code, 8. The order of the rows is not covered and has
// to be kept by hand.
static_assert(kPoolRequestTraces.size() == RXSHV_EXIT + 1);

// Writes one block's line in the given format; codes without a line write none.
void TracePoolBlock(const SHVBLOCK& block, const char* format, Shows shows) noexcept {
  // The row of RXSHV_SYFET comes here with a null format.
  if (format == nullptr) return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  // The formats come from the table and are not literals, hence the warnings switched off around
  // this switch.
  switch (shows) {
    case Shows::kNothing: TraceWrite(format); break;
    // The length inside shvname limits the text that is read, while shvnamelen is a separate field
    // of the block and is printed as it stands, even when the two differ.
    case Shows::kName: TraceWrite(format, TextLength(&block.shvname), TextOf(&block.shvname), block.shvnamelen); break;
    case Shows::kNameAndValue:
      TraceWrite(format, TextLength(&block.shvname), TextOf(&block.shvname), block.shvnamelen,
                 TextLength(&block.shvvalue), TextOf(&block.shvvalue), block.shvvaluelen);
      break;
    case Shows::kFlags: TraceWrite(format, static_cast<unsigned>(block.shvret)); break;
    case Shows::kFlagsAndValue:
      TraceWrite(format, static_cast<unsigned>(block.shvret), TextLength(&block.shvvalue), TextOf(&block.shvvalue),
                 block.shvvaluelen);
      break;
  }
#pragma GCC diagnostic pop
}

// Run once before the call and once after it, over the same chain. For the set and fetch that
// PutVariable links together, the first run writes an "in" line for each block and the second an
// "out" line for each, in chain order. A null chain writes nothing.
void TracePoolChain(const SHVBLOCK* chain, bool before) noexcept {
  for (const SHVBLOCK* block = chain; block != nullptr; block = block->shvnext) {
    // Keeps the index inside the table: shvcode comes from the caller and may be any byte value. A
    // block with a code of 9 or more is passed over, and the walk goes on with the next one.
    if (block->shvcode >= kPoolRequestTraces.size()) continue;
    const PoolRequestTrace& trace = kPoolRequestTraces[block->shvcode];
    if (before)
      TracePoolBlock(*block, trace.in, trace.inShows);
    else
      TracePoolBlock(*block, trace.out, trace.outShows);
  }
}

// The entry piece of RexxSaveMacroSpace and RexxLoadMacroSpace.
void TraceMacroSpaceEntry(Call& call, ULONG count, PSZ* names, PSZ file) noexcept {
  // Entry has to come before the names, because each More piece continues the line that it starts.
  // A count of 2 gives one Entry piece followed by two FuncName pieces.
  call.Entry(" FuncCount %lu MacroLibFile \"%s\" ", count, Text(file));
  // A null list is allowed and shows the count and file only. Testing the trace here as well
  // avoids walking the caller's list when nothing would be written.
  if (names == nullptr || !call.Tracing()) return;
  for (ULONG i = 0; i < count; ++i) call.More(" FuncName \"%s\" ", Text(names[i]));
}

}  // namespace
}  // namespace ferrund

using ferrund::Api;
using ferrund::Call;
using ferrund::Location;
using ferrund::LocationNumber;
using ferrund::Signed;
using ferrund::Text;
using ferrund::TextLength;
using ferrund::TextOf;
using ferrund::TraceStatus;
using ferrund::TraceWrite;

// ---- Start ---------------------------------------------------------------

APIRET APIENTRY RexxStart(LONG ArgCount, PRXSTRING ArgList, PCSZ ProgramName, PRXSTRING Instore, PCSZ EnvName,
                          LONG CallType, PRXSYSEXIT Exits, PSHORT ReturnCode, PRXSTRING Result) {
  // The pattern of the forwarding functions that follow: construct the Call, write the entry from
  // the arguments, forward, trace the outcome, return it. The entry must precede Forward, as the
  // interpreter may change what the pointers lead to and may make calls whose trace belongs after
  // it.
  Call call(Api::RexxStart);
  call.Entry(
      " ArgCount: %ld ArgList: %#lx ProgramName: \"%s\" Instore: %#lx EnvName: \"%s\" "
      "Calltype: %ld Exits: %#lx ReturnCode: %#lx Result: %#lx",
      ArgCount, Location(ArgList), Text(ProgramName), Location(Instore), Text(EnvName), CallType, Location(Exits),
      Location(ReturnCode), Location(Result));
  // Does not return until the interpreter's RexxStart does. Calls to this library that the running
  // program causes on this thread are traced in between, which is the case Result's count
  // comparison serves.
  APIRET status = call.Forward<decltype(RexxStart)>(ferrund::kRegistrationMissing, ArgCount, ArgList, ProgramName,
                                                    Instore, EnvName, CallType, Exits, ReturnCode, Result);
  ferrund::TraceReturn(call, ReturnCode, Result, status);
  return status;
}

// ---- System exits --------------------------------------------------------

APIRET APIENTRY RexxRegisterExitExe(PCSZ EnvName, RexxExitHandler* EntryPoint, PUCHAR UserArea) {
  Call call(Api::RexxRegisterExitExe);
  // UserArea is shown by its address alone: it is a bare pointer, and no argument tells how many
  // bytes lie behind it.
  call.Entry(" EnvName \"%s\" EntryPoint %#lx UserArea %#lx ", Text(EnvName), Location(EntryPoint), Location(UserArea));
  APIRET status =
      call.Forward<decltype(RexxRegisterExitExe)>(ferrund::kRegistrationMissing, EnvName, EntryPoint, UserArea);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxRegisterExitDll(PCSZ EnvName, PCSZ ModuleName, PCSZ ProcedureName, PUCHAR UserArea,
                                    ULONG DropAuth) {
  Call call(Api::RexxRegisterExitDll);
  call.Entry(" EnvName \"%s\" ModuleName \"%s\" ProcedureName \"%s\" UserArea %#lx DropAuth %lu ", Text(EnvName),
             Text(ModuleName), Text(ProcedureName), Location(UserArea), DropAuth);
  APIRET status = call.Forward<decltype(RexxRegisterExitDll)>(ferrund::kRegistrationMissing, EnvName, ModuleName,
                                                              ProcedureName, UserArea, DropAuth);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxDeregisterExit(PCSZ EnvName, PCSZ ModuleName) {
  Call call(Api::RexxDeregisterExit);
  // Text replaces a null name in the trace only; Forward below hands the null pointer itself to
  // the interpreter.
  call.Entry(" EnvName \"%s\" ModuleName \"%s\" ", Text(EnvName), Text(ModuleName));
  APIRET status = call.Forward<decltype(RexxDeregisterExit)>(ferrund::kRegistrationMissing, EnvName, ModuleName);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxQueryExit(PCSZ ExitName, PCSZ ModuleName, PUSHORT Flag, PUCHAR UserArea) {
  Call call(Api::RexxQueryExit);
  // Flag is shown as the address of the caller's field, in decimal, not as the value stored there.
  // What the interpreter writes to Flag and UserArea does not appear in the trace; the result
  // piece gives the status alone.
  call.Entry(" EnvName \"%s\" ModuleName \"%s\" Flag %ld UserArea %#lx ", Text(ExitName), Text(ModuleName),
             LocationNumber(Flag), Location(UserArea));
  APIRET status =
      call.Forward<decltype(RexxQueryExit)>(ferrund::kRegistrationMissing, ExitName, ModuleName, Flag, UserArea);
  TraceStatus(call, status);
  return status;
}

// ---- Subcommand environments ---------------------------------------------

APIRET APIENTRY RexxRegisterSubcomExe(PCSZ EnvName, RexxSubcomHandler* EntryPoint, PUCHAR UserArea) {
  Call call(Api::RexxRegisterSubcomExe);
  call.Entry(" EnvName \"%s\" EntryPoint %#lx UserArea %#lx ", Text(EnvName), Location(EntryPoint), Location(UserArea));
  APIRET status =
      call.Forward<decltype(RexxRegisterSubcomExe)>(ferrund::kRegistrationMissing, EnvName, EntryPoint, UserArea);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxDeregisterSubcom(PCSZ EnvName, PCSZ ModuleName) {
  Call call(Api::RexxDeregisterSubcom);
  call.Entry(" EnvName \"%s\" ModuleName \"%s\" ", Text(EnvName), Text(ModuleName));
  APIRET status = call.Forward<decltype(RexxDeregisterSubcom)>(ferrund::kRegistrationMissing, EnvName, ModuleName);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxRegisterSubcomDll(PCSZ EnvName, PCSZ ModuleName, PCSZ ProcedureName, PUCHAR UserArea,
                                      ULONG DropAuth) {
  Call call(Api::RexxRegisterSubcomDll);
  call.Entry(" EnvName \"%s\" ModuleName \"%s\" ProcedureName \"%s\" UserArea %#lx DropAuth %lu ", Text(EnvName),
             Text(ModuleName), Text(ProcedureName), Location(UserArea), DropAuth);
  APIRET status = call.Forward<decltype(RexxRegisterSubcomDll)>(ferrund::kRegistrationMissing, EnvName, ModuleName,
                                                                ProcedureName, UserArea, DropAuth);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxQuerySubcom(PCSZ Envname, PCSZ ModuleName, PUSHORT Flag, PUCHAR UserArea) {
  Call call(Api::RexxQuerySubcom);
  call.Entry(" EnvName \"%s\" ModuleName \"%s\" Flag %ld UserArea %#lx ", Text(Envname), Text(ModuleName),
             LocationNumber(Flag), Location(UserArea));
  APIRET status =
      call.Forward<decltype(RexxQuerySubcom)>(ferrund::kRegistrationMissing, Envname, ModuleName, Flag, UserArea);
  TraceStatus(call, status);
  return status;
}

// ---- External functions --------------------------------------------------

APIRET APIENTRY RexxRegisterFunctionExe(PCSZ name, RexxFunctionHandler* EntryPoint) {
  Call call(Api::RexxRegisterFunctionExe);
  call.Entry(" Name \"%s\" Entrypoint %#lx ", Text(name), Location(EntryPoint));
  // The handler's address goes through as it is, so the interpreter calls the handler directly and
  // such calls leave no trace line here.
  APIRET status = call.Forward<decltype(RexxRegisterFunctionExe)>(ferrund::kRegistrationMissing, name, EntryPoint);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxRegisterFunctionDll(PCSZ ExternalName, PCSZ LibraryName, PCSZ InternalName) {
  Call call(Api::RexxRegisterFunctionDll);
  call.Entry(" External %s Library %s Internal %s ", Text(ExternalName), Text(LibraryName), Text(InternalName));
  APIRET status = call.Forward<decltype(RexxRegisterFunctionDll)>(ferrund::kRegistrationMissing, ExternalName,
                                                                  LibraryName, InternalName);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxDeregisterFunction(PCSZ name) {
  Call call(Api::RexxDeregisterFunction);
  call.Entry(" %s ", Text(name));
  APIRET status = call.Forward<decltype(RexxDeregisterFunction)>(ferrund::kRegistrationMissing, name);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxQueryFunction(PCSZ name) {
  Call call(Api::RexxQueryFunction);
  call.Entry(" %s ", Text(name));
  APIRET status = call.Forward<decltype(RexxQueryFunction)>(ferrund::kRegistrationMissing, name);
  TraceStatus(call, status);
  return status;
}

// ---- Variable pool -------------------------------------------------------

APIRET APIENTRY RexxVariablePool(PSHVBLOCK RequestBlockList) {
  Call call(Api::RexxVariablePool);
  // Ends the line at once, unlike most entries, because the lines of the request blocks follow and
  // each is a whole line.
  call.Entry(" RequestBlockList %#lx\n", Location(RequestBlockList));
  // Must come before Forward: the interpreter writes its answers into these same blocks, and the
  // "in" lines are to show the request as the caller made it.
  if (call.Tracing()) ferrund::TracePoolChain(RequestBlockList, true);
  APIRET status = call.Forward<decltype(RexxVariablePool)>(ferrund::kVariablePoolMissing, RequestBlockList);
  // Now the blocks hold the answers, such as the flags in shvret and the value of a fetch. The
  // status traced next is that of the request as a whole.
  if (call.Tracing()) ferrund::TracePoolChain(RequestBlockList, false);
  TraceStatus(call, status);
  return status;
}

// ---- Memory --------------------------------------------------------------

PVOID APIENTRY RexxAllocateMemory(ULONG size) {
  Call call(Api::RexxAllocateMemory);
  call.Entry(" %lu", size);
  // An interpreter without this function gives the caller nullptr, the same answer as a failed
  // allocation. For the system REXX the slot holds BuiltinAllocateMemory, so a block must go back
  // through RexxFreeMemory of the same binding or through free.
  PVOID block = call.Forward<decltype(RexxAllocateMemory)>(nullptr, size);
  if (call.Tracing()) TraceWrite(": Result: %#lx\n", Location(block));
  return block;
}

APIRET APIENTRY RexxFreeMemory(PVOID MemoryBlock) {
  Call call(Api::RexxFreeMemory);
  call.Entry(" %#lx", Location(MemoryBlock));
  APIRET status = call.Forward<decltype(RexxFreeMemory)>(ferrund::kRegistrationMissing, MemoryBlock);
  // Written in hexadecimal without a prefix, unlike the signed decimal of TraceStatus: the code 30
  // for a missing function shows as 1e.
  if (call.Tracing()) TraceWrite(": Result: %lx\n", status);
  return status;
}

// ---- Queues --------------------------------------------------------------

ULONG APIENTRY RexxCreateQueue(PSZ Buffer, ULONG BuffLen, PSZ RequestedName, ULONG* DupFlag) {
  Call call(Api::RexxCreateQueue);
  call.Entry(" Buffer: %#lx BuffLen: %lu RequestedName: \"%s\" DupFlag: %ld ", Location(Buffer), BuffLen,
             Text(RequestedName), LocationNumber(DupFlag));
  ULONG status =
      call.Forward<decltype(RexxCreateQueue)>(ferrund::kQueueMissing, Buffer, BuffLen, RequestedName, DupFlag);
  if (call.Tracing()) {
    TraceWrite("<=> Result: %ld ", Signed(status));
    // Buffer and DupFlag are read only after success, since otherwise the interpreter may not have
    // filled them in.
    if (status == RXQUEUE_OK) {
      // The name is measured, not taken to fill the buffer, because the trace writes exactly as
      // many bytes as it is told. With a BuffLen of 256 and a name of 5 characters the length is
      // 5, where BuffLen itself would add the bytes after the NUL. The limit also covers a name
      // that fills the buffer and has no NUL.
      RXSTRING name{Buffer != nullptr ? static_cast<ULONG>(strnlen(Buffer, BuffLen)) : 0, Buffer};  // up to its NUL
      TraceWrite("Buffer: \"%.*s\" DupFlag: %lu\n", TextLength(&name), TextOf(&name),
                 DupFlag != nullptr ? *DupFlag : 0);
    } else {
      // Ends the line that the status began.
      TraceWrite("\n");
    }
  }
  return status;
}

ULONG APIENTRY RexxDeleteQueue(PSZ QueueName) {
  Call call(Api::RexxDeleteQueue);
  call.Entry(" QueueName: \"%s\" ", Text(QueueName));
  ULONG status = call.Forward<decltype(RexxDeleteQueue)>(ferrund::kQueueMissing, QueueName);
  TraceStatus(call, status);
  return status;
}

ULONG APIENTRY RexxQueryQueue(PSZ QueueName, ULONG* Count) {
  Call call(Api::RexxQueryQueue);
  call.Entry(" QueueName: \"%s\" Count: %#lx ", Text(QueueName), Location(Count));
  ULONG status = call.Forward<decltype(RexxQueryQueue)>(ferrund::kQueueMissing, QueueName, Count);
  if (call.Tracing()) {
    TraceWrite("<=> Result: %ld ", Signed(status));
    // Count is an output, so it is read after success alone; a null pointer shows as 0.
    if (status == RXQUEUE_OK)
      TraceWrite("Count: %lu\n", Count != nullptr ? *Count : 0);
    else
      TraceWrite("\n");
  }
  return status;
}

ULONG APIENTRY RexxAddQueue(PSZ QueueName, PRXSTRING EntryData, ULONG AddFlag) {
  Call call(Api::RexxAddQueue);
  // The entry being queued is not part of the trace; EntryData only goes to the interpreter.
  call.Entry(" QueueName: \"%s\" AddFlag: %lu ", Text(QueueName), AddFlag);
  ULONG status = call.Forward<decltype(RexxAddQueue)>(ferrund::kQueueMissing, QueueName, EntryData, AddFlag);
  TraceStatus(call, status);
  return status;
}

ULONG APIENTRY RexxPullQueue(PSZ QueueName, PRXSTRING DataBuf, PDATETIME TimeStamp, ULONG WaitFlag) {
  Call call(Api::RexxPullQueue);
  call.Entry(" QueueName: \"%s\" DataBuf: %#lx TimeStamp: %#lx WaitFlag: %lu ", Text(QueueName), Location(DataBuf),
             Location(TimeStamp), WaitFlag);
  ULONG status = call.Forward<decltype(RexxPullQueue)>(ferrund::kQueueMissing, QueueName, DataBuf, TimeStamp, WaitFlag);
  if (call.Tracing()) {
    TraceWrite("<=> Result: %ld\n", Signed(status));
    // The status has a line to itself here, and the data follows on a second one. DataBuf is read
    // only after success, when it describes the pulled entry, and its text is taken by length
    // because queue data may contain NULs.
    if (status == RXQUEUE_OK)
      TraceWrite("DataBuf->strlength: %lu DataBuf->strptr: \"%.*s\"\n", DataBuf != nullptr ? DataBuf->strlength : 0,
                 TextLength(DataBuf), TextOf(DataBuf));
    else
      TraceWrite("\n");
  }
  return status;
}

// ---- Macro space ---------------------------------------------------------

APIRET APIENTRY RexxAddMacro(PSZ FuncName, PSZ SourceFile, ULONG Position) {
  Call call(Api::RexxAddMacro);
  call.Entry(" FuncName: \"%s\" SourceFile: \"%s\" Position: %lu ", Text(FuncName), Text(SourceFile), Position);
  APIRET status = call.Forward<decltype(RexxAddMacro)>(ferrund::kMacroMissing, FuncName, SourceFile, Position);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxDropMacro(PSZ FuncName) {
  Call call(Api::RexxDropMacro);
  call.Entry(" FuncName: \"%s\" ", Text(FuncName));
  APIRET status = call.Forward<decltype(RexxDropMacro)>(ferrund::kMacroMissing, FuncName);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxSaveMacroSpace(ULONG FuncCount, PSZ* FuncNames, PSZ MacroLibFile) {
  Call call(Api::RexxSaveMacroSpace);
  // Shared with RexxLoadMacroSpace, as both take the same three arguments.
  ferrund::TraceMacroSpaceEntry(call, FuncCount, FuncNames, MacroLibFile);
  APIRET status =
      call.Forward<decltype(RexxSaveMacroSpace)>(ferrund::kMacroMissing, FuncCount, FuncNames, MacroLibFile);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxLoadMacroSpace(ULONG FuncCount, PSZ* FuncNames, PSZ MacroLibFile) {
  Call call(Api::RexxLoadMacroSpace);
  ferrund::TraceMacroSpaceEntry(call, FuncCount, FuncNames, MacroLibFile);
  APIRET status =
      call.Forward<decltype(RexxLoadMacroSpace)>(ferrund::kMacroMissing, FuncCount, FuncNames, MacroLibFile);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxQueryMacro(PSZ FuncName, PUSHORT Position) {
  Call call(Api::RexxQueryMacro);
  call.Entry(" FuncName: \"%s\" Position: %#lx ", Text(FuncName), Location(Position));
  APIRET status = call.Forward<decltype(RexxQueryMacro)>(ferrund::kMacroMissing, FuncName, Position);
  if (call.Tracing()) {
    TraceWrite("<=> Result: %ld\n", Signed(status));
    // Position is the caller's field and holds an answer only after success. It is widened to
    // unsigned to match "%u".
    if (status == RXMACRO_OK)
      TraceWrite("Position: %u\n", Position != nullptr ? unsigned{*Position} : 0u);
    else
      TraceWrite("\n");
  }
  return status;
}

APIRET APIENTRY RexxReorderMacro(PSZ FuncName, ULONG Position) {
  Call call(Api::RexxReorderMacro);
  call.Entry(" FuncName: \"%s\" Position: %lu", Text(FuncName), Position);
  APIRET status = call.Forward<decltype(RexxReorderMacro)>(ferrund::kMacroMissing, FuncName, Position);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxClearMacroSpace() {
  Call call(Api::RexxClearMacroSpace);
  // There is no argument to show, but the call is still needed, as Entry writes the module and
  // function names that begin the line.
  call.Entry("%s", "");
  APIRET status = call.Forward<decltype(RexxClearMacroSpace)>(ferrund::kMacroMissing);
  if (call.Tracing()) TraceWrite(": Result: %lx\n", status);
  return status;
}

// ---- Halt, trace, termination and callbacks ------------------------------

APIRET APIENTRY RexxSetHalt(LONG pid, LONG tid) {
  Call call(Api::RexxSetHalt);
  call.Entry(" pid: %ld tid: %ld ", pid, tid);
  APIRET status = call.Forward<decltype(RexxSetHalt)>(ferrund::kControlMissing, pid, tid);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxSetTrace(LONG pid, LONG tid) {
  Call call(Api::RexxSetTrace);
  call.Entry(" pid: %ld tid: %ld ", pid, tid);
  // The type comes from the declaration in ferrund.h, since Regina's header has none. That
  // declaration thus also fixes the signature with which the interpreter's procedure is called.
  APIRET status = call.Forward<decltype(RexxSetTrace)>(ferrund::kControlMissing, pid, tid);
  TraceStatus(call, status);
  return status;
}

APIRET APIENTRY RexxResetTrace(LONG pid, LONG tid) {
  Call call(Api::RexxResetTrace);
  call.Entry(" pid: %ld tid: %ld ", pid, tid);
  APIRET status = call.Forward<decltype(RexxResetTrace)>(ferrund::kControlMissing, pid, tid);
  TraceStatus(call, status);
  return status;
}

VOID APIENTRY RexxWaitForTermination(VOID) {
  Call call(Api::RexxWaitForTermination);
  call.Entry("%s", "");
  // Forward cannot serve here: its first parameter has the function's result type, and a parameter
  // cannot be void. If the interpreter lacks the procedure, the function returns without waiting.
  if (auto* procedure = call.Procedure<decltype(RexxWaitForTermination)>()) procedure();
  if (call.Tracing()) TraceWrite(": Result: void\n");
}

APIRET APIENTRY RexxDidRexxTerminate(VOID) {
  Call call(Api::RexxDidRexxTerminate);
  call.Entry("%s", "");
  APIRET status = call.Forward<decltype(RexxDidRexxTerminate)>(ferrund::kControlMissing);
  if (call.Tracing()) TraceWrite(": Result: %lx\n", status);
  return status;
}

APIRET APIENTRY RexxCallBack(PCSZ ProcedureName, LONG ArgCount, PRXSTRING ArgList, PSHORT ReturnCode,
                             PRXSTRING Result) {
  Call call(Api::RexxCallBack);
  call.Entry(" ProcedureName: \"%s\" ArgCount: %ld ArgList: %#lx ReturnCode: %#lx Result: %#lx", Text(ProcedureName),
             ArgCount, Location(ArgList), Location(ReturnCode), Location(Result));
  APIRET status = call.Forward<decltype(RexxCallBack)>(ferrund::kControlMissing, ProcedureName, ArgCount, ArgList,
                                                       ReturnCode, Result);
  // Shares the result piece of RexxStart, so ReturnCode and Result are read only if the
  // interpreter was reached.
  ferrund::TraceReturn(call, ReturnCode, Result, status);
  return status;
}

// Has no Api value and so builds no Call; its trace line is written by hand and names no module.
// The exported name matters beyond its callers: OpenModule looks for it in each library it loads,
// to recognise this library and refuse to bind to it. Renaming it here alone would end that check.
int FerrundHaveRexxCallBack(void) {
  // Binds first, so the answer is right even when this is the first call into the library. If
  // nothing could be bound, FindProcedure returns nullptr for kUnbound and the answer is 0.
  int kind = ferrund::BindInterpreter();
  int have = ferrund::FindProcedure(kind, Api::RexxCallBack) != nullptr ? 1 : 0;
  if (ferrund::Tracing()) {
    TraceWrite("%s:", "RexxCallBack()");
    TraceWrite("<=> Result: %d\n", have);
  }
  return have;
}
