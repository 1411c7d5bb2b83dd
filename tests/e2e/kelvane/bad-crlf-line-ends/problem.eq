Variables {XY}
Terminals {ab}
Equation: Xb = aY
Reachability(1)
