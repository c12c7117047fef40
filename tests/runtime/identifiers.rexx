/* Names pass one identifier check: leading white space dropped, folded to
   upper case, kept whole up to 255 characters and refused beyond, never cut;
   trailing and inner blanks stay. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'leading blanks', LITEVARIABLE('  rowlimit'), 0
call check 'leading white space', LITEVARIABLE('090a0d0c0b'x'RowLimit'), 0
names = 'rowlimit |row limit|row_limit1|'
do while names \= ''
  parse var names name '|' names
  call check '"'name'"', LITEVARIABLE(name), -11
  call check '"'name'": message', LITECA.INTERRM, 'DABREL-11: unknown variable "'translate(name)'".'
end
call check 'letters only are folded', LITEVARIABLE('r' || 'e9'x || 'w'), -11
call check 'letters only are folded: message', LITECA.INTERRM, 'DABREL-11: unknown variable "R' || 'e9'x || 'W".'
call check '255 characters', LITEVARIABLE(copies('ab', 127)'a'), -11
call check '255 characters: whole', LITECA.INTERRM, 'DABREL-11: unknown variable "'copies('AB', 127)'A".'
call check '256 characters', LITEVARIABLE(copies('ab', 128)) LITECA.INTERRM,,
  '-6 DABREL-06: identifier is too long; max length is 255'
call check 'leading blanks do not count', LITEVARIABLE('  'copies('ab', 127)'a'), -11
call check 'blanks only', LITEVARIABLE('   ') LITECA.INTERRM, '-51 DABREL-51: zero length identifier'
call check 'empty name', LITEGETINFO(, 'x', ''), -22
call check 'omitted name', LITEGETINFO(, , 'stem'), -51
call check 'omitted name: message', LITECA.INTERRM, 'DABREL-51: zero length identifier'
exit 0
