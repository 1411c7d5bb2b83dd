# 100 000 copies of one equation for the search, which reads the first and checks the found
# solution against all; within the bound 1 only X = a, Y = b solves it.
printf '%s\n' --nobanner problem.big > args
{
  printf 'Variables {XY}\nTerminals {ab}\n'
  yes 'Equation: Xb = aY' | head -n 100000
  printf 'Reachability(1)\n'
} > problem.big
{
  printf 'Substitution: \nX: a\nY: b\n\nEquations after substition\n'
  yes 'ab == ab' | head -n 100000
  printf '\nTiming info\n\nFound a solution\n'
} > stdout
echo 0 > status
