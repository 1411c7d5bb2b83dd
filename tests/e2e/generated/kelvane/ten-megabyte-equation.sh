# One equation of 10 MB whose sides share a prefix of five million letters; what is left
# after the prefix is X = b.
printf '%s\n' --nobanner problem.big > args
prefix=$(head -c 5000000 /dev/zero | tr '\0' a)
printf 'Variables {X} Terminals {ab} Equation: %sX = %sb SatGlucose(1)\n' "$prefix" "$prefix" \
  > problem.big
{
  printf 'SatSolver Ready\nSubstitution: \nX: b\n\nEquations after substition\n'
  printf '%sb == %sb\n\n' "$prefix" "$prefix"
  printf 'Timing info\nEncoding  : N milliseconds\nSolving : N milliseconds\n'
  printf 'Overall Solving Time : N milliseconds\n\nFound a solution\n'
} > stdout
echo 0 > status
