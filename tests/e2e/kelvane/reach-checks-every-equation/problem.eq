Variables {XY}
Terminals {ab}
Equation: X = Y
Equation: Xa = aX
Reachability(1)
