# 100 000 copies of one equation through the simplifiers, which leave every copy as it is;
# within the bound 1 only X = a, Y = b solves it.
printf '%s\n' --nobanner --simplify problem.big > args
{
  printf 'Variables {XY}\nTerminals {ab}\n'
  yes 'Equation: Xb = aY' | head -n 100000
  printf 'SatGlucose(1)\n'
} > problem.big
{
  printf 'Running Simplifiers\nEquation System after simplification\n'
  yes 'Xb == aY' | head -n 100000
  printf '\nSatSolver Ready\nSubstitution: \nX: a\nY: b\n\nEquations after substition\n'
  yes 'ab == ab' | head -n 100000
  printf '\nTiming info\nEncoding  : N milliseconds\nSolving : N milliseconds\n'
  printf 'Overall Solving Time : N milliseconds\n\nFound a solution\n'
} > stdout
echo 0 > status
