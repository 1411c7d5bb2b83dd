(declare-const x String)
(assert (= x y))
(check-sat)
