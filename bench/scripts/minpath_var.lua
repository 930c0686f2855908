local function work(n, rounds)
  local cost, d = {}, {}
  for i = 1, n do cost[i], d[i] = {}, {} end
  local seed, total = 11, 0
  for round = 1, rounds do
    for i = 1, n do
      for j = 1, n do
        seed = (seed * 1103 + 12345) % 65536
        cost[i][j] = (seed // 256) % 10
      end
    end
    d[1][1] = cost[1][1]
    for j = 2, n do d[1][j] = d[1][j - 1] + cost[1][j] end
    for i = 2, n do
      d[i][1] = d[i - 1][1] + cost[i][1]
      for j = 2, n do
        if d[i - 1][j] < d[i][j - 1] then
          d[i][j] = d[i - 1][j] + cost[i][j]
        else
          d[i][j] = d[i][j - 1] + cost[i][j]
        end
      end
    end
    total = total + d[n][n]
  end
  return total
end
print(work(120, 4))
