/* Package settings: reading, changing and refusing values. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'rowlimit at start', LITEVARIABLE('rowlimit'), 0
call check 'set rowlimit', LITEVARIABLE('ROWLIMIT', 10), 0
call check 'rowlimit set', LITEVARIABLE('ROWLIMIT'), 10
call check 'negative rowlimit', LITEVARIABLE('ROWLIMIT', -1), -7
call check 'word rowlimit', LITEVARIABLE('ROWLIMIT', 'ten'), -7
call check 'oversized rowlimit', LITEVARIABLE('ROWLIMIT', 99999999999), -7
call check 'rowlimit kept', LITEVARIABLE('ROWLIMIT'), 10
call check 'bad boolean', LITEVARIABLE('AUTOCOMMIT', 'maybe'), -97
call check 'y is a boolean', LITEVARIABLE('AUTOCOMMIT', 'y'), 0
call check 'autocommit on', LITEVARIABLE('AUTOCOMMIT'), 1
call check 'version not settable', LITEVARIABLE('VERSION', 'x'), -12
call check 'message', LITECA.INTERRM, 'DABREL-12: variable "VERSION" is not settable.'
call check 'connection setting unknown', LITEVARIABLE('DBMSNAME'), -11
call check 'intcode', LITECA.INTCODE, -11
call check 'null name', LITEVARIABLE(''), -19
call check 'version', LITEVARIABLE('VERSION'), 'sorvik 2.5 6 Sep 2006 OS/2 SQLite3'
long = copies('x', 255)
call check '255 characters', LITEVARIABLE('NULLSTRINGOUT', long), 0
call check 'kept', LITEVARIABLE('NULLSTRINGOUT'), long
call check '256 characters', LITEVARIABLE('NULLSTRINGOUT', long'x'), -6
call check 'limit named', LITECA.INTERRM, 'DABREL-06: identifier is too long; max length is 255'
call check 'cleared after success', LITEVARIABLE('ROWLIMIT') LITECA.INTCODE '['LITECA.INTERRM']', '10 0 []'
exit 0
