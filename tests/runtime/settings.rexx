/* Package settings: values after start-up, changing them, and refusing
   values, names and changes. */
options NOEXT_COMMANDS_AS_FUNCS
defaults = 'DEBUG=0|DEBUGFILE=stderr|ROWLIMIT=0|LONGLIMIT=32768|SAVESQL=1|AUTOCOMMIT=0|IGNORETRUNCATE=0' ||,
           '|NULLSTRINGIN=|NULLSTRINGOUT=|STANDARDPLACEMARKERS=1|SUPPORTSDMLROWCOUNT=1|SUPPORTSPLACEMARKERS=1' ||,
           '|VERSION=sorvik 2.5 6 Sep 2006 Linux SQLite3'
do while defaults \= ''
  parse var defaults name '=' value '|' defaults
  call check name 'at start', LITEVARIABLE(name), value
end

/* Integers: decimal digits only, within 32 bits; a refused value leaves the
   old one. */
call check 'rowlimit in lower case', LITEVARIABLE('rowlimit'), 0
call check 'set rowlimit', LITEVARIABLE('ROWLIMIT', 10), 0
call check 'rowlimit set', LITEVARIABLE('ROWLIMIT'), 10
refused = '-1|+5|ten|1 2|99999999999|2147483648'
do while refused \= ''
  parse var refused value '|' refused
  call check 'rowlimit' value, LITEVARIABLE('ROWLIMIT', value), -7
end
call check 'rowlimit kept', LITEVARIABLE('ROWLIMIT'), 10
call check 'largest rowlimit', LITEVARIABLE('LONGLIMIT', 2147483647) LITEVARIABLE('LONGLIMIT'), '0 2147483647'
call check 'empty rowlimit is 0', LITEVARIABLE('ROWLIMIT', '') LITEVARIABLE('ROWLIMIT'), '0 0'

/* Booleans: a leading part of one of the words, the upper-case words tried
   first, so O is ON; the empty value is YES. */
words = 'YES=1|yes=1|Y=1|y=1|ye=1|ON=1|on=1|O=1|1=1|=1|NO=0|no=0|N=0|n=0|OFF=0|off=0|of=0|0=0'
do while words \= ''
  parse var words value '=' flag '|' words
  call check 'autocommit "'value'"', LITEVARIABLE('AUTOCOMMIT', value) LITEVARIABLE('AUTOCOMMIT'), 0 flag
end
call check 'set autocommit', LITEVARIABLE('AUTOCOMMIT', 'y'), 0
refused = 'maybe|Ye|yess|2|true|oN'
do while refused \= ''
  parse var refused value '|' refused
  call check 'autocommit' value, LITEVARIABLE('AUTOCOMMIT', value), -97
end
call check 'autocommit kept', LITEVARIABLE('AUTOCOMMIT'), 1

/* Strings: at most 255 characters, the DEBUGFILE name too. */
long = copies('x', 255)
call check '255 characters', LITEVARIABLE('NULLSTRINGOUT', long), 0
call check 'kept', LITEVARIABLE('NULLSTRINGOUT'), long
call check '256 characters', LITEVARIABLE('NULLSTRINGOUT', long'x'), -6
call check 'limit named', LITECA.INTERRM, 'DABREL-06: identifier is too long; max length is 255'
call check 'old text kept', LITEVARIABLE('NULLSTRINGOUT') == long, 1
call check 'null string in', LITEVARIABLE('NULLSTRINGIN', 'NULL') LITEVARIABLE('NULLSTRINGIN'), '0 NULL'
call check 'empty string', LITEVARIABLE('NULLSTRINGIN', '') '['LITEVARIABLE('NULLSTRINGIN')']', '0 []'
call check 'debugfile of 256 characters', LITEVARIABLE('DEBUGFILE', long'x'), -6
call check 'debugfile limit named', LITECA.INTERRM, 'DABREL-06: identifier is too long; max length is 255'
call check 'debug not a number', LITEVARIABLE('DEBUG', 'x') LITEVARIABLE('DEBUG', -1), '-7 -7'

/* Every integer setting takes 0 to 2147483647 and refuses anything beyond
   with its error, keeping its value. */
integers = 'DEBUG ROWLIMIT LONGLIMIT BUSYTIMEOUT'
do i = 1 to words(integers)
  setting = word(integers, i)
  before = LITEVARIABLE(setting)
  beyond = '2147483648 2147483649 4294967295 4294967296 99999999999'
  do j = 1 to words(beyond)
    over = word(beyond, j)
    call check setting over, LITEVARIABLE(setting, over) LITECA.INTERRM LITEVARIABLE(setting),,
      '-7 DABREL-07: value is not a valid integer.' before
  end
  call check setting 'largest', LITEVARIABLE(setting, '2147483647') LITEVARIABLE(setting) LITEVARIABLE(setting, before),,
    '0 2147483647 0'
end

/* Names: read-only settings, connection facts and empty names. */
names = 'VERSION SUPPORTSDMLROWCOUNT SUPPORTSPLACEMARKERS'
do i = 1 to words(names)
  call check word(names, i) 'not settable', LITEVARIABLE(word(names, i), 1), -12
  call check word(names, i) 'not settable: message', LITECA.INTERRM,,
             'DABREL-12: variable "'word(names, i)'" is not settable.'
end
call check 'version kept', LITEVARIABLE('VERSION'), 'sorvik 2.5 6 Sep 2006 Linux SQLite3'
names = 'SUPPORTSTRANSACTIONS SUPPORTSSQLGETDATA SUPPORTSTHREADS DESCRIBECOLUMNS DATATYPES DBMSNAME DBMSVERSION'
do i = 1 to words(names)
  call check word(names, i) 'is a connection fact', LITEVARIABLE(word(names, i)), -11
end
call check 'null name', LITEVARIABLE(''), -19
call check 'omitted name', LITEVARIABLE(, 1), -19
call check 'cleared after success', LITEVARIABLE('ROWLIMIT') LITECA.INTCODE '['LITECA.INTERRM']', '0 0 []'

/* Without a connection every information request fails alike. */
call check 'getinfo', LITEGETINFO(, 'DBMSNAME'), -22
call check 'getinfo of a package setting', LITEGETINFO(, 'ROWLIMIT'), -22
call check 'getinfo of a named connection', LITEGETINFO('nosuch', 'DBMSNAME'), -22
call check 'getinfo into a stem', LITEGETINFO(, 'DESCRIBECOLUMNS', 'd') symbol('D.0'), '-22 LIT'
exit 0
