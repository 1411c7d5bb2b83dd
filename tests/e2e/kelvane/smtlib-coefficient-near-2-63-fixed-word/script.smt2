; z3: unsat, cvc5: unsat
(declare-fun x0 () String)(declare-const n Int)(assert (and (= x0 "a") (= (* (- 3) n) (- 0))))(assert (= (str.++ x0 x0) (str.++ x0 "a")))(assert (= (+ (str.len x0) (- 9223372036854775808 1)) 0))(assert (= (str.len x0) n))(check-sat)
