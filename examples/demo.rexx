/* A first look at the package: its version and settings. */
options NOEXT_COMMANDS_AS_FUNCS
say 'Package version:' LITEVARIABLE('VERSION')
say 'Row limit:      ' LITEVARIABLE('ROWLIMIT')
call LITEVARIABLE 'NULLSTRINGOUT', '<null>'
say 'NULL shows as:  ' LITEVARIABLE('NULLSTRINGOUT')
exit 0
