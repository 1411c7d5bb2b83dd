Variables {X}
Terminals {a}
Equation: X = a
Reachability(0)
