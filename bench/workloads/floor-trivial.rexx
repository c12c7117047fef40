parse arg file n
do n
  call FLOORTRIVIAL 'ROWLIMIT'
end
