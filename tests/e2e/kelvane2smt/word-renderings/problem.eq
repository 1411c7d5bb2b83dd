Variables {XY}
Terminals {ab}
Equation: ab = XY
Equation: aXb = Xa
Equation: abXYba = XabYb
Reachability(3)
