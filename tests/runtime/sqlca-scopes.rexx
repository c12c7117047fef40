/* The status stem holds the last call's SQLCODE and ROWCOUNT (and, after a
   failure, every variable) wherever the script reads it: in a procedure that
   does not expose the stem, back in the caller after one, after a DROP. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , ':memory:'), 0
call check 'create', LITECOMMAND('create table t(n integer)'), 0

/* A failure in the main program, a success in a procedure, then a success
   back in the main program. */
call check 'fails in main', LITECOMMAND('selec 1') LITECA.SQLCODE, '-1 -1'
call check 'succeeds in a procedure', Inserting(2), '0 0 2'
call check 'main sees its own success', LITECOMMAND('insert into t values(1)') LITECA.SQLCODE LITECA.ROWCOUNT, '0 0 1'

/* The same count as the procedure's last call: written all the same. */
call check 'three in main', LITECOMMAND('insert into t values(1), (2), (3)') LITECA.ROWCOUNT, '0 3'
call check 'five in a procedure', Inserting(5), '0 0 5'
call check 'five in main', LITECOMMAND('insert into t values(1), (2), (3), (4), (5)') LITECA.ROWCOUNT, '0 5'

/* The first call in a procedure: a success sets SQLCODE and ROWCOUNT, a
   failure every variable. */
call check 'a success in a fresh scope', Fresh('select 1 as one'), '0 VAR VAR 0 1'
call check 'a failure in a fresh scope', Fresh('insert into nosuch values(1)'), '-1 VAR VAR -1 0',
  || ' no such table: nosuch|ZZZZZ|insert into nosuch values(1)|-1|DABREL-1: Database Error|1'
call check 'an internal error in a fresh scope', FreshInternal(), '-24 VAR VAR 0 0',
  || ' |||-24|DABREL-24: statement "NOSUCH" does not exist|0'

/* After the stem is dropped. */
call check 'nothing left to clear', LITEVARIABLE('ROWLIMIT'), 0
drop LITECA.
call check 'success after a drop', LITECOMMAND('insert into t values(7)') LITECA.SQLCODE LITECA.ROWCOUNT, '0 0 1'
call check 'the rest stays unset', symbol('LITECA.SQLERRM') symbol('LITECA.INTCODE'), 'LIT LIT'
drop LITECA.
call check 'failure after a drop', LITEFETCH('nosuch') LITECA.SQLCODE LITECA.ROWCOUNT LITECA.INTCODE, '-24 0 0 -24'
call check 'every variable after it', symbol('LITECA.SQLERRM') symbol('LITECA.SQLTEXT') symbol('LITECA.NATIVECODE'),,
  'VAR VAR VAR'

/* A query's count, then a call that counts nothing. */
call check 'rows', LITECOMMAND('select n from t') LITECA.ROWCOUNT, '0 17'
call check 'a call without rows counts none', LITEVARIABLE('ROWLIMIT') LITECA.ROWCOUNT, '0 0'
exit 0

Inserting: procedure
  parse arg n
  values = '(1)' || copies(', (1)', n - 1)
  return LITECOMMAND('insert into t values' values) LITECA.SQLCODE LITECA.ROWCOUNT

/* The call's result, whether SQLCODE and ROWCOUNT are set, their values,
   and with a failure every other variable. */
Fresh: procedure
  parse arg text
  result = LITECOMMAND(text)
  return Shown(result)

FreshInternal: procedure
  return Shown(LITEFETCH('nosuch'))

Shown: procedure expose LITECA.
  parse arg result
  shown = result symbol('LITECA.SQLCODE') symbol('LITECA.ROWCOUNT') LITECA.SQLCODE LITECA.ROWCOUNT
  if symbol('LITECA.SQLERRM') = 'VAR' then return shown,
    LITECA.SQLERRM'|'LITECA.SQLSTATE'|'LITECA.SQLTEXT'|'LITECA.INTCODE'|'LITECA.INTERRM'|'LITECA.NATIVECODE
  return shown
