/* The MySQL builds' settings and limits: names and strings of at most 255
   characters, their defaults and VERSION text, and information requests
   without a connection. Runs under both prefixes. */
options NOEXT_COMMANDS_AS_FUNCS
if RxFuncQuery('SQLVARIABLE') = 0 then parse value 'SQL dabrel' with prefix program
else parse value 'MY tamvor' with prefix program
stem = prefix'CA.'

defaults = 'DEBUG=0|DEBUGFILE=stderr|ROWLIMIT=0|LONGLIMIT=32768|SAVESQL=1|AUTOCOMMIT=0|IGNORETRUNCATE=0' ||,
           '|NULLSTRINGIN=|NULLSTRINGOUT=|STANDARDPLACEMARKERS=1|SUPPORTSDMLROWCOUNT=1|SUPPORTSPLACEMARKERS=1' ||,
           '|VERSION='program '2.5 6 Sep 2006 Linux MySQL'
do while defaults \= ''
  parse var defaults name '=' value '|' defaults
  call check name 'at start', fn('VARIABLE', name), value
end
call check 'placemarkers settable', fn('VARIABLE', 'STANDARDPLACEMARKERS', 'no'),
           fn('VARIABLE', 'STANDARDPLACEMARKERS'), '0 0'
call check 'supports placemarkers fixed', fn('VARIABLE', 'SUPPORTSPLACEMARKERS', 1), -12

/* Strings hold 255 characters, as the trace file name does. */
long = copies('y', 255)
call check '255 characters', fn('VARIABLE', 'NULLSTRINGOUT', long) fn('VARIABLE', 'NULLSTRINGOUT'), 0 long
call check '256 characters', fn('VARIABLE', 'NULLSTRINGIN', long'y'), -6
call check 'limit named', value(stem'INTERRM'), 'DABREL-06: identifier is too long; max length is 255'
call check 'intcode', value(stem'INTCODE'), -6
call check 'debugfile', fn('VARIABLE', 'DEBUGFILE', copies('f', 256)), -6
call check 'debugfile limit named', value(stem'INTERRM'), 'DABREL-06: identifier is too long; max length is 255'
call check 'integer out of range', fn('VARIABLE', 'ROWLIMIT', 99999999999) fn('VARIABLE', 'ROWLIMIT'), '-7 0'

/* Names of more than 255 characters are refused by the identifier check. */
call check 'normalised', fn('VARIABLE', '  rowLimit'), 0
call check '255 characters', fn('VARIABLE', copies('a', 255)), -11
call check '300 characters', fn('VARIABLE', copies('ab', 150)), -6
call check '300 characters: refused', value(stem'INTERRM'), 'DABREL-06: identifier is too long; max length is 255'
call check 'trailing blank kept', fn('VARIABLE', 'rowlimit '), -11
call check 'connection fact', fn('VARIABLE', 'DBMSNAME'), -11

/* Without a connection. */
call check 'getinfo', fn('GETINFO', , 'DBMSVERSION') value(stem'INTERRM'), '-22 DABREL-22: no connections open.'
call check 'getinfo of a named connection', fn('GETINFO', 'c1', 'DBMSNAME'), -22
call check 'getinfo without a name', fn('GETINFO', , , 's'), -51
call check 'cleared after success', fn('VARIABLE', 'ROWLIMIT') value(stem'INTCODE') '['value(stem'INTERRM')']', '0 0 []'
exit 0

/* Calls the build's function named by the first argument with the others;
   the status stems are those of the caller. */
fn: procedure expose prefix SQLCA. MYCA.
  call = prefix || arg(1)'('
  do i = 2 to arg()
    if i > 2 then call = call','
    if arg(i, 'E') then call = call'arg('i')'
  end
  interpret 'return' call')'
