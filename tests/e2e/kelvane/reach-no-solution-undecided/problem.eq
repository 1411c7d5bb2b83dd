Variables {X}
Terminals {a}
Equation: X = aX
Reachability(3)
