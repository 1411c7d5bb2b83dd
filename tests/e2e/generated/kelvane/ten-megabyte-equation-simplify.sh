# One equation of 10 MB whose sides share a prefix of five million letters, through the
# simplifiers: cancelling the prefix leaves X = b, which defines X and solves the problem.
printf '%s\n' --nobanner --simplify problem.big > args
prefix=$(head -c 5000000 /dev/zero | tr '\0' a)
printf 'Variables {X} Terminals {ab} Equation: %sX = %sb SatGlucose(1)\n' "$prefix" "$prefix" \
  > problem.big
{
  printf 'Running Simplifiers\nEquation System after simplification\n\n'
  printf 'Substitution: \nX: b\n\nEquations after substition\n'
  printf '%sb == %sb\n\n' "$prefix" "$prefix"
  printf 'Found a solution\n'
} > stdout
echo 0 > status
