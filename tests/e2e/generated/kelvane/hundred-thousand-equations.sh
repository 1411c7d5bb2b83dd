# 100 000 copies of one equation; within the bound 1 only X = a, Y = b solves it.
printf '%s\n' --nobanner problem.big > args
{
  printf 'Variables {XY}\nTerminals {ab}\n'
  yes 'Equation: Xb = aY' | head -n 100000
  printf 'SatGlucose(1)\n'
} > problem.big
{
  printf 'SatSolver Ready\nSubstitution: \nX: a\nY: b\n\nEquations after substition\n'
  yes 'ab == ab' | head -n 100000
  printf '\nTiming info\nEncoding  : N milliseconds\nSolving : N milliseconds\n'
  printf 'Overall Solving Time : N milliseconds\n\nFound a solution\n'
} > stdout
echo 0 > status
