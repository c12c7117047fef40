/* The bulk bench's load through one EXECUTE with ROWS: the rows made as
   stems, then loaded and committed; the seconds of the load alone are
   written.
     load.rexx BUILD ROWS [prep] [FILE]    BUILD: sorvik, pelmar or dabrel;
                                           prep: make the stems, load nothing */
options NOEXT_COMMANDS_AS_FUNCS
parse arg build n mode file
do i = 1 to n
  id.i = i; name.i = 'name' i; price.i = (i // 100000) / 100
  if i // 5 = 0 then note.i = ''; else note.i = 'a note about row' i
end
id.0 = n; name.0 = n; price.0 = n; note.0 = n
types.0 = 4; types.1 = 'INTEGER'; types.2 = 'VARCHAR'; types.3 = 'DECIMAL'; types.4 = 'TEXT'
if mode == 'prep' then exit 0
select
  when build == 'sorvik' then do
    call Run "LITECONNECT('c', , , file)"
    call Run "LITECOMMAND('drop table if exists t')"
    call Run "LITECOMMAND('create table t(id integer, name text, price numeric, note text)')"
    types.2 = 'TEXT'; types.3 = 'NUMERIC'
    call Run "LITEPREPARE('ins', 'insert into t values(?, ?, ?, ?)')"
    call time 'R'
    call Run "LITEEXECUTE('ins', 'ROWS', 'types.', 'id.', 'name.', 'price.', 'note.')"
  end
  when build == 'pelmar' then do
    call Run "PGCONNECT('c', value('PELMAR_TEST_USER',,'ENVIRONMENT'), value('PELMAR_TEST_PASSWORD',,'ENVIRONMENT'),",
      "value('PELMAR_TEST_DATABASE',,'ENVIRONMENT'))"
    call Run "PGCOMMAND('truncate t')"
    call Run "PGCOMMIT()"
    types.3 = 'NUMERIC'
    call Run "PGPREPARE('ins', 'insert into t values($1, $2, $3, $4)')"
    call time 'R'
    call Run "PGEXECUTE('ins', 'ROWS', 'types.', 'id.', 'name.', 'price.', 'note.')"
    call Run "PGCOMMIT()"
  end
  otherwise
    call Run "SQLCONNECT('c', value('DABREL_TEST_USER',,'ENVIRONMENT'), value('DABREL_TEST_PASSWORD',,'ENVIRONMENT'),",
      "value('DABREL_TEST_DATABASE',,'ENVIRONMENT'))"
    call Run "SQLCOMMAND('truncate t')"
    call Run "SQLPREPARE('ins', 'insert into t values(?, ?, ?, ?)')"
    call time 'R'
    call Run "SQLEXECUTE('ins', 'ROWS', 'types.', 'id.', 'name.', 'price.', 'note.')"
    call Run "SQLCOMMIT()"
end
say time('E')
exit 0

/* Runs a call; a failure ends the bench with its message. */
Run:
  interpret 'result =' arg(1)
  if result < 0 then do
    say 'failed:' arg(1) result
    exit 1
  end
  return
