(declare-fun p () Bool)(declare-fun q () Bool)(declare-fun n () Int)
(assert (xor p q))(assert (=> p (> n 2)))(assert (=> q (< n 0)))(assert (= (abs n) 1))(check-sat)(get-model)
