/* Package settings: values after start-up, changing them, and refusing
   values, names and changes; information requests without a connection. */
options NOEXT_COMMANDS_AS_FUNCS
exe = value('REXX_TEST_EXE',,'ENVIRONMENT')
version = substr(exe, lastpos('/', exe) + 1) '2.5 6 Sep 2006 Linux' Per('sqlite', 'SQLite3', 'mysql', 'MySQL',,
  'pg', 'PostgreSQL')
defaults = 'DEBUG=0|DEBUGFILE=stderr|ROWLIMIT=0|LONGLIMIT=32768|SAVESQL=1|AUTOCOMMIT=0|IGNORETRUNCATE=0' ||,
           '|NULLSTRINGIN=|NULLSTRINGOUT=|STANDARDPLACEMARKERS=1|SUPPORTSDMLROWCOUNT=1|SUPPORTSPLACEMARKERS=1' ||,
           '|VERSION='version
do while defaults \= ''
  parse var defaults name '=' value '|' defaults
  call check name 'at start', SQLVARIABLE(name), value
end

/* Integers: decimal digits only, within 32 bits; a refused value leaves the
   old one. */
call check 'rowlimit in lower case', SQLVARIABLE('rowlimit'), 0
call check 'set rowlimit', SQLVARIABLE('ROWLIMIT', 10), 0
call check 'rowlimit set', SQLVARIABLE('ROWLIMIT'), 10
refused = '-1|+5|ten|1 2|99999999999|2147483648'
do while refused \= ''
  parse var refused value '|' refused
  call check 'rowlimit' value, SQLVARIABLE('ROWLIMIT', value), -7
end
call check 'rowlimit kept', SQLVARIABLE('ROWLIMIT'), 10
call check 'largest rowlimit', SQLVARIABLE('LONGLIMIT', 2147483647) SQLVARIABLE('LONGLIMIT'), '0 2147483647'
call check 'empty rowlimit is 0', SQLVARIABLE('ROWLIMIT', '') SQLVARIABLE('ROWLIMIT'), '0 0'

/* Booleans: a leading part of one of the words, the upper-case words tried
   first, so O is ON; the empty value is YES. */
words = 'YES=1|yes=1|Y=1|y=1|ye=1|ON=1|on=1|O=1|1=1|=1|NO=0|no=0|N=0|n=0|OFF=0|off=0|of=0|0=0'
do while words \= ''
  parse var words value '=' flag '|' words
  call check 'autocommit "'value'"', SQLVARIABLE('AUTOCOMMIT', value) SQLVARIABLE('AUTOCOMMIT'), 0 flag
end
call check 'set autocommit', SQLVARIABLE('AUTOCOMMIT', 'y'), 0
refused = 'maybe|Ye|yess|2|true|oN'
do while refused \= ''
  parse var refused value '|' refused
  call check 'autocommit' value, SQLVARIABLE('AUTOCOMMIT', value), -97
end
call check 'autocommit kept', SQLVARIABLE('AUTOCOMMIT'), 1

/* Strings: at most 255 characters, the DEBUGFILE name too. */
long = copies('x', 255)
call check '255 characters', SQLVARIABLE('NULLSTRINGOUT', long), 0
call check 'kept', SQLVARIABLE('NULLSTRINGOUT'), long
call check '256 characters', SQLVARIABLE('NULLSTRINGOUT', long'x'), -6
call check 'limit named', SQLCA.INTERRM, 'DABREL-06: identifier is too long; max length is 255'
call check 'intcode', SQLCA.INTCODE, -6
call check 'old text kept', SQLVARIABLE('NULLSTRINGOUT') == long, 1
call check 'null string in', SQLVARIABLE('NULLSTRINGIN', 'NULL') SQLVARIABLE('NULLSTRINGIN'), '0 NULL'
call check 'empty string', SQLVARIABLE('NULLSTRINGIN', '') '['SQLVARIABLE('NULLSTRINGIN')']', '0 []'
call check 'debugfile of 256 characters', SQLVARIABLE('DEBUGFILE', long'x'), -6
call check 'debugfile limit named', SQLCA.INTERRM, 'DABREL-06: identifier is too long; max length is 255'
call check 'debug not a number', SQLVARIABLE('DEBUG', 'x') SQLVARIABLE('DEBUG', -1), '-7 -7'

/* Every integer setting takes 0 to 2147483647 and refuses anything beyond
   with its error, keeping its value. */
integers = 'DEBUG ROWLIMIT LONGLIMIT' Per('sqlite', 'BUSYTIMEOUT', 'mysql', 'CONNECTTIMEOUT READTIMEOUT WRITETIMEOUT',,
  'pg', 'CONNECTTIMEOUT READTIMEOUT WRITETIMEOUT')
do i = 1 to words(integers)
  setting = word(integers, i)
  before = SQLVARIABLE(setting)
  beyond = '2147483648 2147483649 4294967295 4294967296 99999999999'
  do j = 1 to words(beyond)
    over = word(beyond, j)
    call check setting over, SQLVARIABLE(setting, over) SQLCA.INTERRM SQLVARIABLE(setting),,
      '-7 DABREL-07: value is not a valid integer.' before
  end
  call check setting 'largest', SQLVARIABLE(setting, '2147483647') SQLVARIABLE(setting) SQLVARIABLE(setting, before),,
    '0 2147483647 0'
end

/* Names: read-only settings, connection facts and empty names. */
names = 'VERSION SUPPORTSDMLROWCOUNT SUPPORTSPLACEMARKERS'
do i = 1 to words(names)
  call check word(names, i) 'not settable', SQLVARIABLE(word(names, i), 1), -12
  call check word(names, i) 'not settable: message', SQLCA.INTERRM,,
             'DABREL-12: variable "'word(names, i)'" is not settable.'
end
call check 'version kept', SQLVARIABLE('VERSION'), version
call check 'placemarkers settable', SQLVARIABLE('STANDARDPLACEMARKERS', 'no') SQLVARIABLE('STANDARDPLACEMARKERS'),,
  '0 0'
names = 'SUPPORTSTRANSACTIONS SUPPORTSSQLGETDATA SUPPORTSTHREADS DESCRIBECOLUMNS DATATYPES DBMSNAME DBMSVERSION'
do i = 1 to words(names)
  call check word(names, i) 'is a connection fact', SQLVARIABLE(word(names, i)), -11
end
call check 'normalised', SQLVARIABLE('  rowLimit'), 0
call check 'a name of 255 characters', SQLVARIABLE(copies('a', 255)), -11
call check 'a name of 300 characters', SQLVARIABLE(copies('ab', 150)) SQLCA.INTERRM,,
  '-6 DABREL-06: identifier is too long; max length is 255'
call check 'trailing blank kept', SQLVARIABLE('rowlimit '), -11
call check 'null name', SQLVARIABLE(''), -19
call check 'omitted name', SQLVARIABLE(, 1), -19
call check 'cleared after success', SQLVARIABLE('ROWLIMIT') SQLCA.INTCODE '['SQLCA.INTERRM']', '0 0 []'

/* Without a connection every information request fails alike. */
call check 'getinfo', SQLGETINFO(, 'DBMSNAME') SQLCA.INTERRM, '-22 DABREL-22: no connections open.'
call check 'getinfo of the version', SQLGETINFO(, 'DBMSVERSION'), -22
call check 'getinfo of a package setting', SQLGETINFO(, 'ROWLIMIT'), -22
call check 'getinfo of a named connection', SQLGETINFO('nosuch', 'DBMSNAME'), -22
call check 'getinfo into a stem', SQLGETINFO(, 'DESCRIBECOLUMNS', 'd') symbol('D.0'), '-22 LIT'
call check 'getinfo without a name', SQLGETINFO(, , 's'), -51
exit 0
