/* Database files that cannot be used as asked: a file that cannot be written,
   a file that is not a database, a directory where no journal can be made, a
   commit that another process's read holds up. Each refusal is -1 with the
   engine's message, the script goes on, and what was committed stays.

   As root, permission bits do not stop a write, so a file or folder is also
   made immutable (chattr +i) where that is what it takes; the check that it is
   read-only then holds for any user. */
options NOEXT_COMMANDS_AS_FUNCS

/* A file that cannot be written. */
call check 'setup', LITECONNECT('w', , , 'ro.db') LITECOMMAND('create table t(a)'),
  LITECOMMAND('insert into t values(1), (2)') LITEDISCONNECT('w'), '0 0 0 0'
call check 'file read-only', ReadOnly('ro.db'), 1
call check 'open read-only', LITECONNECT('r', , , 'ro.db'), 0
call check 'reads', LITECOMMAND('select count(*) as n from t') lite..n.1, '0 2'
call check 'write refused', LITECOMMAND('insert into t values(3)'), -1
call check 'its message', LITECA.SQLERRM, 'attempt to write a readonly database'
call check 'status', LITECA.SQLCODE LITECA.INTCODE LITECA.SQLTEXT, '-1 -1 insert into t values(3)'
call check 'in a transaction', LITECOMMAND('begin') LITECOMMAND('delete from t') LITECA.SQLERRM,,
  '0 -1 attempt to write a readonly database'
call check 'rollback', LITEROLLBACK(), 0
call check 'named write refused', LITEPREPARE('u', 'update t set a = ?') LITEEXECUTE('u', 'INT', 9),,
  '0 -1'
call check 'named message', LITECA.SQLERRM, 'attempt to write a readonly database'
call check 'schema change refused', LITECOMMAND('create table x(a)') LITECA.SQLERRM,,
  '-1 attempt to write a readonly database'
call check 'rows kept', LITECOMMAND('select group_concat(a) as v from t') lite..v.1, '0 1,2'
call check 'closed', LITEDISCONNECT('r'), 0
call Writable 'ro.db'

/* A file that is not a database: opening it is lazy, the first statement
   that reads it fails, and the file stays as it was. */
junk = copies('this is not a database. ', 100)
call charout 'junk.db', junk
call charout 'junk.db'
call check 'open junk', LITECONNECT('j', , , 'junk.db'), 0
call check 'query refused', LITECOMMAND('select count(*) as n from sqlite_master'), -1
call check 'its message', LITECA.SQLERRM LITECA.INTCODE, 'file is not a database -1'
call check 'tables refused', LITETABLES() LITECA.SQLERRM, '-1 file is not a database'
call check 'columns refused', LITECOLUMNS(, , , 't') LITECA.SQLERRM, '-1 file is not a database'
call check 'prepare refused', LITEPREPARE('q', 'select * from t') LITECA.SQLERRM, '-1 file is not a database'
call check 'describe refused', LITEDESCRIBE('q') LITECA.SQLERRM LITECA.SQLCODE, '-1 file is not a database -1'
call check 'table describe refused', LITEPREPARE('d', 't') LITEDESCRIBE('d') LITECA.SQLERRM, '-1 -1 file is not a database'
call check 'open refused', LITEOPEN('q') LITECA.SQLERRM, '-1 file is not a database'
call check 'write refused', LITECOMMAND('create table x(a)') LITECA.SQLERRM, '-1 file is not a database'
call check 'begin and commit', LITECOMMAND('begin') LITECOMMIT(), '0 0'
call check 'other file works', LITECONNECT('g', , , 'ro.db'),
  LITECOMMAND('select count(*) as n from t') lite..n.1, '0 0 2'
call check 'junk closed', LITEDISCONNECT('j') LITEDISCONNECT('g'), '0 0'
call check 'file untouched', charin('junk.db', 1, length(junk) + 1), junk
call stream 'junk.db', 'c', 'close'

/* A directory in which the journal cannot be created. */
address system 'mkdir sealed'
call check 'setup in folder', LITECONNECT('d', , , 'sealed/in.db') LITECOMMAND('create table t(a)'),
  LITECOMMAND('insert into t values(1), (2)'), '0 0 0'
call check 'folder read-only', ReadOnly('sealed'), 1
call check 'write refused', LITECOMMAND('insert into t values(3)'), -1
call check 'its message', LITECA.SQLERRM LITECA.SQLCODE, 'unable to open database file -1'
call check 'in a transaction', LITECOMMAND('begin') LITECOMMAND('update t set a = 0') LITECA.SQLERRM,,
  '0 -1 unable to open database file'
call check 'rollback', LITEROLLBACK(), 0
call check 'reads go on', LITECOMMAND('select group_concat(a) as v from t') lite..v.1, '0 1,2'
call Writable 'sealed'
call check 'writes again', LITECOMMAND('insert into t values(3)'), 0
call check 'all rows', LITECOMMAND('select group_concat(a) as v from t') lite..v.1, '0 1,2,3'
call check 'folder closed', LITEDISCONNECT('d'), 0

/* A commit in the middle of the script's own transaction, while another
   process reads the database: the commit is refused, the transaction stays
   open, and committing again after the reader has gone keeps its rows. */
call check 'setup shared', LITECONNECT('s', , , 'shared.db') LITECOMMAND('create table t(a)'),
  LITECOMMAND('insert into t values(1)'), '0 0 0'
call check 'transaction', LITECOMMAND('begin') LITECOMMAND('insert into t values(2)'), '0 0'
call check 'reader started', Hold('begin; select count(*) from t;'), 1
call check 'commit refused', LITECOMMIT(), -1
call check 'its message', LITECA.SQLERRM LITECA.SQLCODE LITECA.INTCODE, 'database is locked -1 -1'
call check 'transaction still open', LITECOMMAND('insert into t values(3)'), 0
call check 'sees its own rows', LITECOMMAND('select count(*) as n from t') lite..n.1, '0 3'
call check 'reader ended', Release(), 1
call check 'reader saw only committed', Said(), 1
call check 'commit now', LITECOMMIT(), 0
call check 'second transaction', LITECOMMAND('begin') LITECOMMAND('insert into t values(4)'), '0 0'
call check 'reader again', Hold('begin; select count(*) from t;'), 1
call check 'commit refused again', LITECOMMIT() LITECA.SQLERRM, '-1 database is locked'
call check 'rolled back instead', LITEROLLBACK(), 0
call check 'reader gone', Release(), 1
call check 'committed rows stay', LITECOMMAND('select group_concat(a) as v from t') lite..v.1, '0 1,2,3'
call check 'shared closed', LITEDISCONNECT('s'), 0
exit 0

/* Makes a file or folder read-only, by its permission bits and, where they do
   not stop this user (root), by making it immutable; 1 when it is. */
ReadOnly: procedure
  parse arg path
  address system 'chmod a-w' path '&& { [ ! -w' path '] || chattr +i' path '2>/dev/null; } && [ ! -w' path ']'
  return rc = 0

Writable: procedure
  parse arg path
  address system 'chattr -i' path '2>/dev/null; chmod u+w' path
  return

/* Starts a sqlite3 process that runs statements on shared.db and keeps its
   transaction open until the file "release" appears; 1 once it has run them.
   The process ends itself within a minute. */
Hold:
  address system 'rm -f ready release done holder.out'
  address system "((printf '%s\n.system touch ready\n' '"arg(1)"';",
    "while [ ! -e release ]; do sleep 0.05; done; printf 'commit;\n')",
    "| timeout -k 5 60 sqlite3 shared.db > holder.out 2>&1; touch done) </dev/null >/dev/null 2>&1 &"
  return WaitFor('ready')

/* Lets the holder go; 1 once it has ended. */
Release:
  address system 'touch release'
  return WaitFor('done')

/* 1 when the holder counted the committed row only and reported no error. */
Said: procedure
  said = charin('holder.out', 1, 200)
  call stream 'holder.out', 'c', 'close'
  if said \== '1'||'0a'x then say '# the holder wrote:' said
  return said == '1'||'0a'x

WaitFor: procedure
  parse arg file
  do 1200 while stream(file, 'c', 'query exists') == ''
    address system 'sleep 0.05'
  end
  return stream(file, 'c', 'query exists') \== ''
