/* The status stem: written whole by the first call, internal errors with
   their numbers and messages, cleared by the next success, and the detailed
   message form of run flags 10. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'unset before the first call', symbol('LITECA.INTCODE'), 'LIT'
call check 'first call', LITEVARIABLE('ROWLIMIT'), 0
call check 'every variable written',,
  LITECA.SQLCODE'|'LITECA.SQLERRM'|'LITECA.SQLSTATE'|'LITECA.SQLTEXT'|'LITECA.ROWCOUNT'|'LITECA.INTCODE'|'LITECA.INTERRM ||,
  '|'LITECA.NATIVECODE'|'LITECA.SQLDETAIL'|'LITECA.SQLHINT, '0||||0|0||0||'
call check 'no notices in SQLite', symbol('LITECA.NOTICE.0'), 'LIT'

/* Internal errors: result, INTCODE and INTERRM, the number in two digits. */
long = copies('x', 256)
errors = "LITEVARIABLE('nosuch')~-11~DABREL-11: unknown variable ""NOSUCH""." ||,
         "|LITEVARIABLE('NULLSTRINGOUT', long)~-6~DABREL-06: identifier is too long; max length is 255" ||,
         "|LITEVARIABLE('ROWLIMIT', 'x')~-7~DABREL-07: value is not a valid integer." ||,
         "|LITEVARIABLE('VERSION', 1)~-12~DABREL-12: variable ""VERSION"" is not settable." ||,
         "|LITEVARIABLE('')~-19~DABREL-19: null ("""") variable name." ||,
         "|LITEGETINFO(, 'DBMSNAME')~-22~DABREL-22: no connections open." ||,
         "|LITEGETINFO(, '')~-51~DABREL-51: zero length identifier" ||,
         "|LITEGETINFO(, 'DBMSNAME', 'D')~-22~DABREL-22: no connections open." ||,
         "|LITEVARIABLE('SAVESQL', 'sometimes')~-97~DABREL-97: value is not a valid boolean."
do while errors \= ''
  parse var errors call '~' code '~' message '|' errors
  interpret 'result =' call
  call check call, result LITECA.INTCODE, code code
  call check call': message', LITECA.INTERRM, message
  call check call': no database error', LITECA.SQLCODE'|'LITECA.SQLSTATE, '0|'
end
call check 'no stem set', symbol('D.0'), 'LIT'

/* The next success clears the internal error and writes its own SQLCODE;
   what it leaves as it was is not written again. */
LITECA.SQLCODE = 'untouched'
call check 'success', LITEVARIABLE('ROWLIMIT'), 0
call check 'cleared', LITECA.INTCODE'|'LITECA.INTERRM'|'LITECA.SQLCODE, '0||0'
LITECA.INTCODE = 'untouched'
call check 'second success', LITEVARIABLE('ROWLIMIT'), 0
call check 'nothing to clear', LITECA.INTCODE, 'untouched'

/* Run flags of exactly 10 add the source of the error. */
call check 'flags 10', LITEVARIABLE('DEBUG', 10), 0
call check 'detailed', LITEVARIABLE('nosuch'), -11
parse var LITECA.INTERRM message ' [' source ':' line ']' rest
call check 'detailed message', message, 'DABREL-11: unknown variable "NOSUCH".'
call check 'detailed source', source datatype(line, 'W') '['rest']', 'general/dabrel 1 []'
do flags = 2 to 8 by 6
  call check 'flags' flags, LITEVARIABLE('DEBUG', flags), 0
  call LITEVARIABLE 'nosuch'
  call check 'flags' flags': plain message', LITECA.INTERRM, 'DABREL-11: unknown variable "NOSUCH".'
end
call check 'flags off', LITEVARIABLE('DEBUG', 0), 0

/* A call with a wrong argument count clears the stem before it is refused. */
call LITEVARIABLE 'nosuch'
signal on syntax
call LITEGETINFO 'x'
syntax:
signal off syntax
call check 'refused call', rc, 40
call check 'cleared before the refusal', LITECA.INTCODE'|'LITECA.INTERRM, '0|'

/* Unloading leaves the stem alone. */
call LITEVARIABLE 'nosuch'
call check 'drop', LITEDROPFUNCS(), 0
call check 'untouched by the unload', LITECA.INTCODE, -11
exit 0
